#include "platform/processlist.h"

#include "platform/win/processimages.h"

#include <QFileInfo>

namespace platform {

// Windows names every program by its image path; the process list offers nothing more.
std::optional<QList<RunningProgram>> runningPrograms(const QString&)
{
    const std::optional<std::set<std::wstring>> images = win::runningImagePaths();
    if (!images)
        return std::nullopt;
    QList<RunningProgram> programs;
    for (const std::wstring& image : *images) {
        RunningProgram program;
        program.path = program.executable = QString::fromStdWString(image);
        program.name = QFileInfo(program.path).fileName();
        program.identities = QStringList{program.path};
        program.ownedByUser = true;
        programs.append(program);
    }
    return programs;
}

QStringList bindingKeys(const QString& binding)
{
    return QStringList{binding};
}

} // namespace platform
