#include "platform/processlist.h"

namespace platform {

// The same on every system: what the process list says each program is found under.
std::optional<QSet<QString>> runningProgramPaths(const QString& processRoot)
{
    const std::optional<QList<RunningProgram>> programs = runningPrograms(processRoot);
    if (!programs)
        return std::nullopt;
    QSet<QString> paths;
    for (const RunningProgram& program : *programs) {
        for (const QString& identity : program.identities)
            paths.insert(identity);
    }
    return paths;
}

} // namespace platform
