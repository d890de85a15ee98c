// Updater: applies a staged client package. Started by the program at its end with "-update"
// in the application directory; it waits until no velk of that directory runs, copies
// "tupdates/client/ready" over the directory, removes "tupdates/client" and starts velk
// again. Once the files are in place it records the new version in conf.xml. It logs to
// "updater.log"; when a step fails the installed program and its recorded version stay as
// they were.
//   Updater -merge-conf <new conf.xml> <user's conf.xml>   adds a newer release's settings to
//   the user's configuration (see ConfMerge); used by install.sh, as are the commands of
//   InstallCommands (-record-shipped, -user-files).
#include "clientinstaller.h"
#include "clientversionrecord.h"
#include "confmerge.h"
#include "documents/checkedwrite.h"
#include "installcommands.h"
#include "log/cef_log.h"
#include "platform/detachedstart.h"
#include "platform/executablename.h"
#include "platform/processlist.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>
#include <QThread>

namespace {

constexpr int waitForExitMs = 60000;
constexpr int pollMs = 100;

// True once no process runs the program at this path. The running programs' paths come in the
// system's native form (backslashes on Windows), so the wanted path is put into that form too.
bool waitUntilNotRunning(const QString& program)
{
    const QString wanted = QDir::toNativeSeparators(QFileInfo(program).canonicalFilePath());
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < waitForExitMs) {
        const auto running = platform::runningProgramPaths();
        if (running && !running->contains(wanted))
            return true;
        QThread::msleep(pollMs);
    }
    return false;
}

void startProgram(const QString& program, const QString& folder)
{
    QString error;
    if (platform::startDetached(program, {}, folder, false, &error))
        CEF_LOG_INFO(QStringLiteral("Updater: started %1").arg(program));
    else
        CEF_LOG_INFO(QStringLiteral("Updater: cannot start %1: %2").arg(program, error));
}

int update(const QString& folder)
{
    const QString program =
        folder + QLatin1Char('/') + platform::executableFileName(QStringLiteral("velk"));
    const QString staged = folder + QStringLiteral("/tupdates/client/ready");
    int result = 1;
    if (!waitUntilNotRunning(program)) {
        CEF_LOG_INFO(QStringLiteral("Updater: %1 is still running, nothing changed").arg(program));
    } else {
        // What an earlier install or write killed midway left beside the files goes first.
        CheckedWrite::removeLeftovers(folder, true);
        ClientInstaller installer(staged, folder);
        ClientVersionRecord version(folder);
        if (installer.install()) {
            // The version is recorded only now that the files are in place.
            if (!version.record())
                CEF_LOG_INFO(QStringLiteral("Updater: version not recorded: %1").arg(version.error()));
            QDir(folder + QStringLiteral("/tupdates/client")).removeRecursively();
            CEF_LOG_INFO(QStringLiteral("Updater: %1 files installed").arg(installer.installedCount()));
            if (!installer.mergeError().isEmpty())
                CEF_LOG_INFO(QStringLiteral("Updater: the configuration keeps its settings without "
                                            "the new ones: %1")
                                 .arg(installer.mergeError()));
            result = 0;
        } else {
            CEF_LOG_INFO(QStringLiteral("Updater: update failed, nothing changed: %1")
                             .arg(installer.error()));
        }
    }
    startProgram(program, folder);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = QCoreApplication::applicationDirPath();
    cef_set_log_file(folder + QStringLiteral("/updater.log"));
    const QStringList arguments = app.arguments();
    // install.sh brings a newer release's settings into the kept configuration the same way.
    const int merge = arguments.indexOf(QStringLiteral("-merge-conf"));
    if (merge > 0 && arguments.size() > merge + 2) {
        QString error;
        if (ConfMerge::mergeFile(arguments.at(merge + 1), arguments.at(merge + 2), &error))
            return 0;
        QTextStream(stderr) << "Updater: " << error << Qt::endl;
        return 1;
    }
    const int shipped = arguments.indexOf(QStringLiteral("-record-shipped"));
    if (shipped > 0 && arguments.size() > shipped + 2)
        return InstallCommands::recordShipped(arguments.at(shipped + 1), arguments.at(shipped + 2));
    const int userFiles = arguments.indexOf(QStringLiteral("-user-files"));
    if (userFiles > 0 && arguments.size() > userFiles + 1)
        return InstallCommands::userFiles(arguments.at(userFiles + 1));
    if (!arguments.contains(QStringLiteral("-update"))) {
        CEF_LOG_INFO("Updater: started without -update, nothing to do");
        return 2;
    }
    return update(folder);
}
