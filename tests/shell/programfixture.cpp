/*
 * Builds and runs a private copy of the application. The constructor copies the built binary and
 * its view and Resources trees into a temporary folder. start launches that copy with its
 * temporary, runtime and cache folders pointed into the fixture's own temporary folder, and with
 * remote debugging on a newly chosen loopback port. pageTitle reads the title of the copy's
 * view/index.html from that port's target list. Each start overwrites debuggingPort_, so pageTitle
 * always looks at the most recently started program. The fixture owns every process it starts and
 * kills them all when it is destroyed.
 */
#include "programfixture.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>

namespace {

// The build supplies ZQA_APP_DIR; the copied files and the devsim-ctl tool both come from there.
const QString kBuiltAppDir = QStringLiteral(ZQA_APP_DIR);

// Recurses through folders and stops at the first failure. Hidden entries are not listed without
// QDir::Hidden, so they are skipped. QFile::copy does not overwrite, so copying onto existing
// files fails.
bool copyTree(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo& entry :
         QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() ? !copyTree(entry.filePath(), target)
                          : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// Port 0 asks the system for a free port. The server closes when it goes out of scope, so the port
// is only likely to stay free until the program binds it.
int freeLoopbackPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// The remote debugging list gives titles HTML-escaped.
QString unescapeHtml(QString text)
{
    // &amp; is replaced last so that text such as &amp;lt; ends as &lt; rather than being decoded
    // twice into <.
    text.replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&#39;"), QLatin1String("'"))
        .replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

} // namespace

ProgramFixture::ProgramFixture(const QString& folderName)
{
    appDir_ = root_.filePath(folderName);
    // Readiness needs every step to succeed. Because && stops at the first failure, a failed copy
    // leaves the later trees uncopied.
    ready_ = root_.isValid() && tempDir_.isValid()
             && QDir().mkpath(appDir_)
             && QFile::copy(kBuiltAppDir + "/velk", appDir_ + "/velk")
             && copyTree(kBuiltAppDir + "/view", appDir_ + "/view")
             && copyTree(kBuiltAppDir + "/Resources", appDir_ + "/Resources");
}

ProgramFixture::~ProgramFixture()
{
    for (QProcess* process : qAsConst(processes_)) {
        process->kill();
        process->waitForFinished(10000);
        delete process;
    }
}

bool ProgramFixture::writeFile(const QString& relativePath, const QByteArray& content) const
{
    const QString path = appDir_ + QLatin1Char('/') + relativePath;
    // Parent folders are made first, so a path such as view/index.html works on a fresh copy. The
    // result reflects only the open and a complete write.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(content) == content.size();
}

bool ProgramFixture::addSimulator() const
{
    // The old library is removed first because QFile::copy will not overwrite, which lets this be
    // called more than once.
    QFile::remove(appDir_ + "/libdc.so");
    return QFile::copy(kBuiltAppDir + "/libdc.so", appDir_ + "/libdc.so");
}

bool ProgramFixture::simulator(const QStringList& arguments) const
{
    QProcess ctl;
    // The tool is always pointed at the copy's state file. Running past thirty seconds, crashing
    // or exiting with a nonzero code all count as failure.
    ctl.start(kBuiltAppDir + "/devsim-ctl",
              QStringList{QStringLiteral("--state"), appDir_ + "/devsim-state"} + arguments);
    return ctl.waitForFinished(30000) && ctl.exitStatus() == QProcess::NormalExit
           && ctl.exitCode() == 0;
}

QProcessEnvironment ProgramFixture::environment(const QString& tempDir) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An empty tempDir selects the fixture's own temporary folder, for both TMPDIR and
    // XDG_RUNTIME_DIR.
    environment.insert(QStringLiteral("TMPDIR"), tempDir.isEmpty() ? tempDir_.path() : tempDir);
    // The instance socket and the browser cache of a copy of its own, whatever the session has.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), tempDir.isEmpty() ? tempDir_.path() : tempDir);
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), tempDir_.path() + QStringLiteral("/cache"));
    environment.remove(QStringLiteral("DEVSIM_STATE"));
    // Uses the port chosen by the latest start; called before any start, it names port 0.
    environment.insert(QStringLiteral("QTWEBENGINE_REMOTE_DEBUGGING"),
                       QStringLiteral("127.0.0.1:%1").arg(debuggingPort_));
    // Variables added with setEnvironment go in last, so they override every value set above, the
    // debugging address included.
    for (auto it = environment_.cbegin(); it != environment_.cend(); ++it)
        environment.insert(it.key(), it.value());
    return environment;
}

QProcess* ProgramFixture::start(const QStringList& arguments, const QString& tempDir)
{
    // Each start picks a fresh port, so two running copies never share one and debuggingPort()
    // follows the newest.
    debuggingPort_ = freeLoopbackPort();
    auto* process = new QProcess;
    process->setProcessEnvironment(environment(tempDir));
    process->setWorkingDirectory(appDir_);
    // The program's standard error appears in the test output, while its standard output is
    // discarded.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(appDir_ + "/velk", arguments);
    // The fixture keeps ownership, so callers must not delete the returned process.
    processes_.append(process);
    return process;
}

QByteArray ProgramFixture::log() const
{
    QFile file(appDir_ + "/web.log");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString ProgramFixture::pageTitle() const
{
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(
        QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/json").arg(debuggingPort_))));
    // This is the same bounded fetch as in DevToolsPage::findTarget: no answer within two seconds
    // gives an empty body, and therefore an empty title.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->isFinished() ? reply->readAll() : QByteArray();
    reply->abort();
    reply->deleteLater();
    // Only the copy's own view/index.html matches, compared by cleaned local path.
    const QString page = QDir::cleanPath(appDir_ + "/view/index.html");
    for (const QJsonValue& target : QJsonDocument::fromJson(body).array()) {
        const QJsonObject object = target.toObject();
        const QUrl url(object.value(QStringLiteral("url")).toString());
        if (url.isLocalFile() && QDir::cleanPath(url.toLocalFile()) == page)
            return unescapeHtml(object.value(QStringLiteral("title")).toString());
    }
    return QString();
}
