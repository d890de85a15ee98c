#include "pagesession.h"

#include "x11windows.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QThread>

#include <unistd.h>

const QString PageSession::kKeyboard = QStringLiteral("ZQA300");

namespace {

const QString kTitle = QStringLiteral("ZQA300 gaming keyboard");

bool copyTree(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() ? !copyTree(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

} // namespace

PageSession::PageSession() = default;

PageSession::~PageSession()
{
    stop();
}

QString PageSession::outputFolder()
{
    const QString folder = QStringLiteral(ZQA_BUILD_DIR "/tests/page-output");
    QDir().mkpath(folder);
    return folder;
}

bool PageSession::prepare()
{
    root = std::make_unique<QTemporaryDir>();
    const QString built = QStringLiteral(ZQA_APP_DIR);
    QDir().mkpath(appPath(QString()));
    for (const char* file : {"velk", "libdc.so", "devsim-ctl"}) {
        if (!QFile::copy(built + "/" + file, appPath(file))) {
            message = QStringLiteral("cannot copy %1").arg(file);
            return false;
        }
    }
    if (!copyTree(built + "/view", appPath("view"))
        || !copyTree(built + "/Resources", appPath("Resources"))
        || !QDir().mkpath(homePath(".config")) || !QDir().mkpath(homePath("Documents"))
        || !QDir().mkpath(root->filePath("tmp"))) {
        message = QStringLiteral("cannot lay out the application directory");
        return false;
    }
    // The copy's page starts from the shipped documents, whatever a developer left in build/.
    QFile::remove(appPath("view/xml/configuration.xml"));
    return QFile::copy(QStringLiteral(ZQA_SOURCE_DIR "/view/xml/configuration.xml"),
                       appPath("view/xml/configuration.xml"))
        && QFile::setPermissions(appPath("view/xml/configuration.xml"),
                                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
}

QString PageSession::appPath(const QString& relative) const
{
    return root->filePath(QStringLiteral("app/") + relative);
}

QString PageSession::homePath(const QString& relative) const
{
    return root->filePath(QStringLiteral("home/") + relative);
}

bool PageSession::start(const QStringList& arguments)
{
    port = DevToolsClient::freePort();
    process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QTWEBENGINE_REMOTE_DEBUGGING", QStringLiteral("127.0.0.1:%1").arg(port));
    environment.insert("DEVSIM_STATE", appPath("devsim-state"));
    environment.insert("HOME", homePath(QString()));
    environment.insert("XDG_CONFIG_HOME", homePath(".config"));
    environment.insert("TMPDIR", root->filePath("tmp"));
    if (geteuid() == 0)
        environment.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(appPath(QString()));
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(appPath("velk"), arguments);
    if (!process->waitForStarted(10000)) {
        message = QStringLiteral("velk did not start");
        return false;
    }
    if (!devtools.connectToPage(port, QStringLiteral("/view/index.html"))
        || !devtools.waitFor(QStringLiteral("document.documentElement.dataset.ready === 'true'"), 30000)) {
        message = devtools.lastError();
        return false;
    }
    return true;
}

void PageSession::stop()
{
    devtools.disconnectFromPage();
    if (!process)
        return;
    process->terminate();
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(5000);
    }
    process.reset();
    // The next copy must not find this one's window or single-instance socket.
    for (int i = 0; i < 50 && !x11windows::withTitle(kTitle).isEmpty(); ++i)
        QThread::msleep(100);
}

bool PageSession::restart()
{
    stop();
    return start();
}

QByteArray PageSession::devsim(const QStringList& arguments) const
{
    QProcess tool;
    tool.start(appPath("devsim-ctl"), QStringList{"--state", appPath("devsim-state")} + arguments);
    tool.waitForFinished(10000);
    return tool.readAllStandardOutput().trimmed();
}

QString PageSession::simProperty(int id, int size) const
{
    return QString::fromUtf8(devsim({"prop", kKeyboard, QString::number(id), QString::number(size)}));
}

QString PageSession::simMemory(int address, int size) const
{
    return QString::fromUtf8(devsim({"memory", kKeyboard, QString::number(address, 16), QString::number(size)}));
}

QString PageSession::simLastNotify() const
{
    for (const QByteArray& line : devsim({"list"}).split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.value(0) == kKeyboard.toUtf8())
            return QString::fromUtf8(fields.value(9));
    }
    return QString();
}

QByteArray PageSession::documentOnDisk() const
{
    QFile file(appPath("view/xml/configuration.xml"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool PageSession::pressKeys(const QStringList& keys) const
{
    const QString window = QString::number(windowId());
    return QProcess::execute("xdotool", {"windowfocus", "--sync", window}) == 0
        && QProcess::execute("xdotool", QStringList{"key", "--clearmodifiers", "--delay", "40"} + keys) == 0;
}

bool PageSession::answerFileDialog(const QString& title, const QString& path) const
{
    QList<x11windows::TopLevel> dialogs;
    for (int i = 0; i < 100 && dialogs.isEmpty(); ++i) {
        QTest::qWait(100);
        for (const x11windows::TopLevel& window : x11windows::withTitle(title))
            if (window.viewable)
                dialogs << window;
    }
    if (dialogs.isEmpty())
        return false;
    const QString window = QString::number(dialogs.first().id);
    return QProcess::execute("xdotool", {"windowfocus", "--sync", window}) == 0
        && QProcess::execute("xdotool", {"type", "--delay", "20", path}) == 0
        && QProcess::execute("xdotool", {"key", "Return"}) == 0;
}

unsigned long PageSession::windowId() const
{
    return x11windows::withTitle(kTitle).value(0).id;
}

QRect PageSession::windowGeometry() const
{
    return x11windows::withTitle(kTitle).value(0).geometry;
}

bool PageSession::windowViewable() const
{
    return x11windows::viewableCount(kTitle) > 0;
}

QString PageSession::screenshot(const QString& name)
{
    // Two animation frames, then a moment for the compositor to reach the X server.
    devtools.evaluate("new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done)))");
    QTest::qWait(400);
    const QRect geometry = windowGeometry();
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(
        0, geometry.x(), geometry.y(), geometry.width(), geometry.height());
    const QString path = outputFolder() + QLatin1Char('/') + name + QStringLiteral(".png");
    return !picture.isNull() && picture.save(path) ? path : QString();
}
