// The program's document store in a process of its own, for tests that fail or kill its file
// calls (tests/common/faultinject). It starts as the program does (temporary files left by a
// killed write are removed), then carries out its arguments in order against the application
// directory given first, printing one line for each:
//
//   {...}                a page request (document and history commands): "ok:<answer>",
//                        "failed:<answer>" or "none"
//   exit                 the write-out at exit: "unsaved:<file names kept aside>"
//   write <path> <text>  the checked write of a file, as the client configuration and other
//                        user's files use it: "ok" or "failed:<reason>:<error>"
//   record <kind> <version>  the record of installed versions (VersionRecord): "ok" or
//                        "failed:<error>"
//   merge-conf <newer> <user's>  the Updater's merge of a newer conf.xml into the user's one, run
//                        as a child: "ok" or "failed:<what it said>"
//   client-update <relative> <text>  stages <text> as the new client's file <relative> and
//                        runs the Updater's install (-update) from the application directory, as
//                        the program does at exit: "ok" or "failed:<the Updater's last log line>"
//   page-install <relative> <text>  stages <text> as the page package's file <relative> and
//                        installs the package over view/ (PagePackageInstaller, no Retry asked):
//                        "ok" or "failed:<why>"
//   update <relative> <text>  downloads a signed page package holding <text> as <relative>
//                        from an update server on loopback and unpacks it into the staging
//                        (tupdates/html/ready), run from the application directory:
//                        "ok:<version>" or "failed:<reason>:<the user's message>"
//   download <url> <key file>  the download and unpacking of the update step alone
//   updater-handoff <text>  stages <text> as the client package's new Updater and puts it in
//                        place, run from the application directory: "ok", "elevated:..." or
//                        "failed:<the log's last line>"
//   crash-report <uuid>  files the dump <uuid>.dmp with the real CrashReporter (--no-window):
//                        "ok" or "failed:<what it said>"
//   crash                a child installs the crash handler and crashes: "crashed" or
//                        "exited:<code>"; the handler's own lines pass through to standard error
//   wait                 prints "waiting" and goes on once a line arrives on standard input
//
// Every notice the store sends the page is printed as it comes: "notice:<event> <argument>".
// The log goes to web.log in the application directory.

#include "bridge/bridgedispatcher.h"
#include "bridge/documentcommands.h"
#include "bridge/documenthistorycommands.h"
#include "documents/checkedwrite.h"
#include "documents/documentcache.h"
#include "log/cef_log.h"
#include "update/pagepackageinstaller.h"
#include "userfiles/versionrecord.h"

#include "recordingcallback.h"
#include "updatesteps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

namespace {

void print(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

QString answer(BridgeDispatcher& dispatcher, const QString& request)
{
    CefRefPtr<RecordingCallback> callback = new RecordingCallback;
    dispatcher.handleRequest(request, callback.get());
    if (callback->answers() == 0)
        return QStringLiteral("none");
    if (!callback->failures.isEmpty())
        return QStringLiteral("failed:") + callback->failures.first().second;
    return QStringLiteral("ok:") + callback->successes.first();
}

bool stage(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly)
        && file.write(text) == text.size() && file.flush();
}

QString runPageInstall(const QString& applicationDir, const QString& relative, const QByteArray& text)
{
    PagePackageInstaller::Folders folders;
    folders.updatesRoot = applicationDir + QStringLiteral("tupdates");
    folders.source = folders.updatesRoot + QStringLiteral("/html/ready");
    folders.view = applicationDir + QStringLiteral("view");
    folders.backups = folders.updatesRoot + QStringLiteral("/backup");
    if (!stage(folders.source + QLatin1Char('/') + relative, text))
        return QStringLiteral("failed:cannot stage ") + relative;
    PagePackageInstaller installer(
        folders, [](const QString&, std::function<void(bool)> answer) { answer(false); },
        [](int, std::function<void()> next) { next(); });
    bool done = false;
    bool installed = false;
    installer.install([&](bool result) {
        done = true;
        installed = result;
    });
    if (!done)
        return QStringLiteral("failed:the installation did not end");
    if (installed)
        return QStringLiteral("ok");
    return QStringLiteral("failed:%1 %2").arg(int(installer.failure().reason)).arg(installer.failure().detail);
}

// The Updater installs from the folder it runs in, so it runs from a copy in the application
// directory, on a client package staged there.
QString runClientUpdate(const QString& applicationDir, const QString& relative, const QByteArray& text)
{
    const QString staged = applicationDir + QStringLiteral("tupdates/client/ready/") + relative;
    QFile stagedFile(staged);
    if (!QDir().mkpath(QFileInfo(staged).absolutePath()) || !stagedFile.open(QIODevice::WriteOnly)
        || stagedFile.write(text) != text.size() || !stagedFile.flush())
        return QStringLiteral("failed:cannot stage ") + staged;
    stagedFile.close();
    const QString updater = applicationDir + QStringLiteral("Updater");
    if (!QFileInfo::exists(updater) && !QFile::copy(QStringLiteral(UPDATER_PATH), updater))
        return QStringLiteral("failed:cannot copy the Updater");
    QProcess process;
    process.start(updater, {QStringLiteral("-update")});
    process.waitForFinished(60000);
    if (process.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("failed:killed");
    if (process.exitCode() == 0)
        return QStringLiteral("ok");
    QFile log(applicationDir + QStringLiteral("updater.log"));
    const QStringList lines = log.open(QIODevice::ReadOnly)
        ? QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
        : QStringList();
    return QStringLiteral("failed:") + lines.value(lines.size() - 1);
}

// The crash step: a child of this program crashes with the handler installed.
QString runCrash(const QString& applicationDir)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {applicationDir, QStringLiteral("crash-now")});
    child.waitForFinished(60000);
    if (child.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("crashed");
    return QStringLiteral("exited:") + QString::number(child.exitCode());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments().mid(1);
    if (args.isEmpty())
        return 2;
    QString applicationDir = args.first();
    if (!applicationDir.endsWith(QLatin1Char('/')))
        applicationDir += QLatin1Char('/');
    cef_set_log_file(applicationDir + QStringLiteral("web.log"));
    CheckedWrite::removeLeftovers(applicationDir + QStringLiteral("view"), true);
    CheckedWrite::removeLeftovers(applicationDir + QStringLiteral("Resources/profiles"), false);

    DocumentCache cache;
    DocumentCache::Notices notices;
    notices.historyChanged = [](const QString& path) {
        print(QStringLiteral("notice:profileHistoryChanged ") + path);
    };
    notices.writeFailed = [](const QString& path, const platform::FileOutcome& outcome) {
        print(QStringLiteral("notice:documentWriteFailed %1 %2 %3")
                  .arg(path, CheckedWrite::reasonName(outcome.failure), outcome.error));
    };
    notices.writeSucceeded = [](const QString& path) {
        print(QStringLiteral("notice:documentWriteSucceeded ") + path);
    };
    cache.setNotices(notices);
    BridgeDispatcher dispatcher;
    registerDocumentCommands(dispatcher, cache, applicationDir, [](int) {});
    registerDocumentHistoryCommands(dispatcher, cache, applicationDir);

    for (int i = 1; i < args.size(); ++i) {
        const QString& step = args.at(i);
        if (step == QLatin1String("exit")) {
            print(QStringLiteral("unsaved:") + cache.writeOut().join(QLatin1Char(',')));
        } else if (step == QLatin1String("write") && i + 2 < args.size()) {
            const platform::FileOutcome outcome =
                CheckedWrite::replace(args.at(i + 1), args.at(i + 2).toUtf8());
            print(outcome.ok() ? QStringLiteral("ok")
                               : QStringLiteral("failed:%1:%2")
                                     .arg(CheckedWrite::reasonName(outcome.failure), outcome.error));
            i += 2;
        } else if (step == QLatin1String("record") && i + 2 < args.size()) {
            QString error;
            const bool recorded =
                VersionRecord(applicationDir).setVersion(args.at(i + 1), args.at(i + 2), &error);
            print(recorded ? QStringLiteral("ok") : QStringLiteral("failed:") + error);
            i += 2;
        } else if (step == QLatin1String("merge-conf") && i + 2 < args.size()) {
            // The Updater's merge, as install.sh starts it: a child process meets the same faults.
            QProcess updater;
            updater.start(QStringLiteral(UPDATER_PATH),
                          {QStringLiteral("-merge-conf"), args.at(i + 1), args.at(i + 2)});
            updater.waitForFinished(60000);
            const QString error = QString::fromUtf8(updater.readAllStandardError()).trimmed();
            if (updater.exitStatus() == QProcess::CrashExit)
                print(QStringLiteral("failed:killed"));
            else
                print(updater.exitCode() == 0 ? QStringLiteral("ok") : QStringLiteral("failed:") + error);
            i += 2;
        } else if (step == QLatin1String("client-update") && i + 2 < args.size()) {
            print(runClientUpdate(applicationDir, args.at(i + 1), args.at(i + 2).toUtf8()));
            i += 2;
        } else if (step == QLatin1String("page-install") && i + 2 < args.size()) {
            print(runPageInstall(applicationDir, args.at(i + 1), args.at(i + 2).toUtf8()));
            i += 2;
        } else if (step == QLatin1String("update") && i + 2 < args.size()) {
            // This process serves the package; the download runs from the application directory.
            updatesteps::PackageServer server;
            QString output;
            if (!server.start(QDir::cleanPath(applicationDir + QStringLiteral("../packages")),
                              args.at(i + 1), args.at(i + 2).toUtf8()))
                print(QStringLiteral("failed:no update server"));
            else if (updatesteps::runFromApplicationDir(
                         applicationDir, {QStringLiteral("download"), server.url, server.keyFile}, &output))
                std::fputs(qPrintable(output), stdout);
            else
                print(updatesteps::downloadAndUnpack(server.url, server.publicPem));
            std::fflush(stdout);
            i += 2;
        } else if (step == QLatin1String("download") && i + 2 < args.size()) {
            QFile key(args.at(i + 2));
            print(key.open(QIODevice::ReadOnly) ? updatesteps::downloadAndUnpack(args.at(i + 1), key.readAll())
                                                : QStringLiteral("failed:no key"));
            i += 2;
        } else if (step == QLatin1String("updater-handoff") && i + 1 < args.size()) {
            QString output;
            if (updatesteps::runFromApplicationDir(applicationDir, {step, args.at(i + 1)}, &output))
                std::fputs(qPrintable(output), stdout);
            else
                print(updatesteps::handOffUpdater(applicationDir, args.at(i + 1).toUtf8()));
            std::fflush(stdout);
            i += 1;
        } else if (step == QLatin1String("crash-report") && i + 1 < args.size()) {
            print(updatesteps::fileCrashReport(applicationDir, args.at(i + 1)));
            i += 1;
        } else if (step == QLatin1String("crash")) {
            print(runCrash(applicationDir));
        } else if (step == QLatin1String("crash-now")) {
            updatesteps::crashNow(applicationDir);
        } else if (step == QLatin1String("wait")) {
            print(QStringLiteral("waiting"));
            char line[16];
            if (!std::fgets(line, sizeof line, stdin))
                return 3;
        } else {
            print(answer(dispatcher, step));
        }
    }
    return 0;
}
