/*
 * Runs update and crash-handling steps against an application directory and reports each outcome
 * as a status string such as "ok" or "failed:…". PackageServer signs a one-file html package with
 * a fresh key pair, writes it and the public key into a folder, and starts a child update server
 * whose port is read from that server's output. downloadAndUnpack then fetches that url on a
 * worker thread while waiting in a local event loop. handOffUpdater and fileCrashReport place
 * files in the application directory and read back the result. crashNow installs the crash handler
 * and faults, and runFromApplicationDir reruns the steps from a copy of this program placed in the
 * application directory.
 */
#include "updatesteps.h"

#include "crash/crashsignals.h"
#include "packagesigner.h"
#include "packagewriter.h"
#include "update/psupdatedownloader.h"
#include "update/updaterhandoff.h"
#include "update/updatetexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace updatesteps {

namespace {

// The development update server serving folder at /pkg/<name>; its port, 0 when it did not come
// up.
quint16 startServer(QProcess& server, const QString& folder)
{
    // Port 0 lets the server choose a free port; the chosen one is parsed from its output.
    server.start(QStringLiteral(UPDATESERVER_PATH),
                 {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--packages"), folder});
    static const QRegularExpression portLine(QStringLiteral("listening on 127\\.0\\.0\\.1 port (\\d+)"));
    QByteArray output;
    // Output is accumulated because the port line may arrive in pieces; ten seconds of silence or
    // a closed channel ends the loop with 0.
    while (server.waitForReadyRead(10000)) {
        output += server.readAllStandardOutput();
        const QRegularExpressionMatch match = portLine.match(QString::fromUtf8(output));
        if (match.hasMatch())
            return quint16(match.captured(1).toUInt());
    }
    return 0;
}

bool writePlain(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Success needs every byte written and flushed, so a partial write returns false.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// A program of the build in the application directory: a hard link where the file system
// allows one, a copy otherwise.
bool placeProgram(const QString& program, const QString& path)
{
    // A file already at path counts as placed and is left as it is.
    if (QFileInfo::exists(path))
        return true;
    // The hard link fails across file systems, and then a copy is tried.
    return ::link(QFile::encodeName(program).constData(), QFile::encodeName(path).constData()) == 0
        || QFile::copy(program, path);
}

} // namespace

PackageServer::~PackageServer()
{
    // The server is killed and awaited so that it does not outlive this object.
    if (server.state() != QProcess::NotRunning) {
        server.kill();
        server.waitForFinished();
    }
}

bool PackageServer::start(const QString& folder, const QString& relative, const QByteArray& text)
{
    // Each start makes a new key pair; the private key only signs this package and is then
    // dropped, while publicPem stays for the downloader.
    QByteArray privatePem;
    if (!PackageSigner::generateKeyPair(privatePem, publicPem))
        return false;
    PackageWriter writer(QStringLiteral("html"), QStringLiteral("2.0"));
    writer.addFile(QStringLiteral("root/") + relative, text);
    const QByteArray package = writer.build(PackageSigner(privatePem), 1);
    keyFile = folder + QStringLiteral("/key.pem");
    if (package.isEmpty() || !writePlain(folder + QStringLiteral("/page.bin"), package)
        || !writePlain(keyFile, publicPem))
        return false;
    const quint16 port = startServer(server, folder);
    // The url is set even when the port is 0; the false return marks that case.
    url = QStringLiteral("http://127.0.0.1:%1/pkg/page.bin").arg(port);
    return port != 0;
}

QString downloadAndUnpack(const QString& url, const QByteArray& publicPem)
{
    QThread thread;
    auto* downloader = new PsUpdateDownloader(&thread, url, QStringLiteral("html"), publicPem);
    QString result;
    QEventLoop loop;
    // The loop is the context object, so both handlers run on this thread; whichever signal comes
    // first sets result and quits.
    QObject::connect(downloader, &PsUpdateDownloader::unpressFinished, &loop,
                     [&](const QString& version) { result = QStringLiteral("ok:") + version; loop.quit(); });
    QObject::connect(downloader, &PsUpdateDownloader::failedWith, &loop, [&](const UpdateFailure& failure) {
        result = QStringLiteral("failed:%1:%2")
                     .arg(int(failure.reason))
                     .arg(UpdateTexts().failure(QStringLiteral("html"), failure));
        loop.quit();
    });
    // After 60 s the loop quits with result empty, which yields "failed:no answer".
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    // The thread starts only after the connections exist, so an early signal is not lost.
    thread.start();
    loop.exec();
    downloader->deleteLater();
    // The thread is stopped and joined before the QThread is destroyed at the end of the scope.
    thread.quit();
    thread.wait();
    return result.isEmpty() ? QStringLiteral("failed:no answer") : result;
}

QString handOffUpdater(const QString& applicationDir, const QByteArray& text)
{
    if (!writePlain(UpdaterHandoff::stagedClientFolder() + QStringLiteral("/Updater"), text))
        return QStringLiteral("failed:cannot stage the Updater");
    UpdaterHandoff::resetFlags();
    const bool handed = UpdaterHandoff::prepareUpdater();
    // Elevation is asked about only after a successful hand-off.
    if (handed && UpdaterHandoff::updaterNeedsElevation())
        return QStringLiteral("elevated:the installed Updater cannot be replaced");
    if (handed)
        return QStringLiteral("ok");
    QFile log(applicationDir + QStringLiteral("web.log"));
    const QStringList lines = log.open(QIODevice::ReadOnly)
        ? QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
        : QStringList();
    // lines.value(-1) gives an empty string when the log is missing or empty, leaving just
    // "failed:".
    return QStringLiteral("failed:") + lines.value(lines.size() - 1);
}

QString fileCrashReport(const QString& applicationDir, const QString& uuid)
{
    const QString reporter = applicationDir + QStringLiteral("CrashReporter");
    if (!placeProgram(QStringLiteral(CRASHREPORTER_PATH), reporter))
        return QStringLiteral("failed:cannot place the CrashReporter");
    // The report of an earlier run of this step went through: its dump was looked at and
    // removed, so that the same name can be filed again.
    QFile::remove(applicationDir + QStringLiteral("crashes/") + uuid + QStringLiteral(".dmp"));
    // The dump is written into the application directory itself, not into crashes/.
    const QString dump = applicationDir + uuid + QStringLiteral(".dmp");
    if (!writePlain(dump, QByteArray("MDMP not a real dump\n")))
        return QStringLiteral("failed:cannot place the dump");
    QProcess process;
    process.start(reporter, {QStringLiteral("--no-window"), dump});
    process.waitForFinished(60000);
    // A crash is checked first, since the exit code means nothing after a crash exit.
    if (process.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("failed:killed");
    if (process.exitCode() == 0)
        return QStringLiteral("ok");
    return QStringLiteral("failed:") + QString::fromUtf8(process.readAllStandardError()).trimmed();
}

void crashNow(const QString& applicationDir)
{
    // A stand-in reporter that notes what it was given: the crash was handled.
    const QString reporter = applicationDir + QStringLiteral("CrashReporter");
    QString error;
    // The script writes its first argument into reporter-started beside itself; only the owner may
    // read, write or run it.
    if (!writePlain(reporter, "#!/bin/sh\nprintf '%s\\n' \"$1\" > \"$(dirname \"$0\")/reporter-started\"\n")
        || !QFile::setPermissions(reporter, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
        || !crash::CrashSignals::install(QFile::encodeName(QDir::cleanPath(applicationDir)),
                                         QFile::encodeName(reporter), QByteArray(), &error)) {
        std::fprintf(stderr, "cannot install the crash handler: %s\n", qPrintable(error));
        // Exit code 4 marks a handler that could not be installed, and 5 a raise that returned.
        std::_Exit(4);
    }
    std::raise(SIGSEGV);
    std::_Exit(5);
}

bool runFromApplicationDir(const QString& applicationDir, const QStringList& steps, QString* output)
{
    // Canonical paths make symlinks and trailing slashes compare equal; a false return means this
    // process already runs there.
    const QString own = QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath();
    if (own == QFileInfo(applicationDir).canonicalFilePath())
        return false;
    const QString copy = applicationDir + QStringLiteral("documentwriter");
    if (!placeProgram(QCoreApplication::applicationFilePath(), copy)) {
        *output = QStringLiteral("failed:cannot place documentwriter\n");
        return true;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The application directory is passed first, then the same steps, so the copy repeats this
    // invocation.
    process.start(copy, QStringList{applicationDir} + steps);
    process.waitForFinished(120000);
    *output = QString::fromUtf8(process.readAllStandardOutput());
    if (process.exitStatus() == QProcess::CrashExit)
        *output += QStringLiteral("failed:killed\n");
    return true;
}

} // namespace updatesteps
