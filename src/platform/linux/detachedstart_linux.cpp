#include "platform/detachedstart.h"

#include <QProcess>
#include <QStandardPaths>

namespace platform {

bool startDetached(const QString& program, const QStringList& arguments,
                   const QString& workingDirectory, bool elevated, QString* error)
{
    QProcess process;
    if (elevated) {
        const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
        if (pkexec.isEmpty()) {
            if (error)
                *error = QStringLiteral("pkexec is not installed");
            return false;
        }
        process.setProgram(pkexec);
        process.setArguments(QStringList{program} + arguments);
    } else {
        process.setProgram(program);
        process.setArguments(arguments);
    }
    process.setWorkingDirectory(workingDirectory);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const bool started = process.startDetached();
    if (!started && error)
        *error = process.errorString();
    return started;
}

} // namespace platform
