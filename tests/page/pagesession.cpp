/*
 * Runs the program once for a page test. prepare() builds a private copy of the application
 * directory and a temporary home; start() launches the copy and attaches DevTools once the page
 * reports it is ready; stop() ends the process and waits for its window to go. Further helpers run
 * the program's command line and devsim-ctl against the same simulator state, and act on the X
 * display through xdotool for keys, file dialogs and screenshots. prepare() has to come first,
 * since appPath(), homePath(), setEnvironment() and start() use the fixture and home folder it
 * creates.
 */
#include "pagesession.h"

#include "x11windows.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QThread>

const QString PageSession::kKeyboard = QStringLiteral("ZQA300");

namespace {

const QString kTitle = QStringLiteral("ZQA300 gaming keyboard");

} // namespace

PageSession::PageSession() = default;

PageSession::~PageSession()
{
    // Ensures no program started by this session outlives it.
    stop();
}

QString PageSession::outputFolder()
{
    // Created on every call; mkpath also succeeds when the folder already exists.
    const QString folder = QStringLiteral(ZQA_BUILD_DIR "/tests/page-output");
    QDir().mkpath(folder);
    return folder;
}

bool PageSession::prepare()
{
    // A second prepare() replaces the earlier fixture and home folder. The checks short-circuit in
    // order, so a failed one leaves the later folders uncreated.
    program = std::make_unique<ProgramFixture>();
    home = std::make_unique<QTemporaryDir>();
    if (!program->isReady() || !program->addSimulator() || !home->isValid()
        || !QDir().mkpath(homePath(".config")) || !QDir().mkpath(homePath("Documents"))) {
        message = QStringLiteral("cannot lay out the application directory");
        return false;
    }
    // The simulator's state stays inside the copy, and HOME and XDG_CONFIG_HOME point into the
    // temporary folder, so the run writes no configuration outside them.
    program->setEnvironment("DEVSIM_STATE", appPath("devsim-state"));
    program->setEnvironment("HOME", homePath(QString()));
    program->setEnvironment("XDG_CONFIG_HOME", homePath(".config"));
    // The copy's page starts from the shipped documents, whatever a developer left in build/.
    QFile::remove(appPath("view/xml/configuration.xml"));
    return QFile::copy(QStringLiteral(ZQA_SOURCE_DIR "/view/xml/configuration.xml"),
                       appPath("view/xml/configuration.xml"))
        && QFile::setPermissions(appPath("view/xml/configuration.xml"),
                                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
}

int PageSession::debuggingPort() const
{
    // Zero before prepare() has made a fixture.
    return program ? program->debuggingPort() : 0;
}

void PageSession::setEnvironment(const QString& name, const QString& value)
{
    program->setEnvironment(name, value);
}

QString PageSession::appPath(const QString& relative) const
{
    return program->appDir() + QLatin1Char('/') + relative;
}

QString PageSession::homePath(const QString& relative) const
{
    return home->filePath(relative);
}

bool PageSession::start(const QStringList& arguments)
{
    process = program->start(arguments);
    // Allows 10 s for the process to start, then 30 s for the page to set data-ready; the DevTools
    // client's error becomes error().
    if (!process->waitForStarted(10000)) {
        message = QStringLiteral("velk did not start");
        return false;
    }
    if (!devtools.connectToPage(program->debuggingPort(), QStringLiteral("/view/index.html"))
        || !devtools.waitFor(QStringLiteral("document.documentElement.dataset.ready === 'true'"), 30000)) {
        message = devtools.lastError();
        return false;
    }
    return true;
}

void PageSession::stop()
{
    // Runs even without a process. Once `process` is null, a later call (the destructor after an
    // explicit stop()) only disconnects.
    devtools.disconnectFromPage();
    if (!process)
        return;
    // The program gets 5 s to end after terminate(), then it is killed and given another 5 s. The
    // pointer is cleared, not deleted, because the fixture owns the process.
    process->terminate();
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(5000);
    }
    process = nullptr;
    // The next copy must not find this one's window or single-instance socket.
    for (int i = 0; i < 50 && !x11windows::withTitle(kTitle).isEmpty(); ++i)
        QThread::msleep(100);
}

bool PageSession::restart()
{
    stop();
    // Starts with no arguments: those of the earlier start() are not passed again.
    return start();
}

QProcess* PageSession::startCommandLine(const QStringList& arguments) const
{
    // The caller owns the returned process. It runs with the program's environment and the
    // temporary home as its working directory.
    auto* tool = new QProcess;
    tool->setProcessEnvironment(program->environment());
    tool->setWorkingDirectory(home->path());
    tool->start(appPath("velk"), arguments);
    return tool;
}

int PageSession::commandLine(const QStringList& arguments, QByteArray* output, QByteArray* errors) const
{
    std::unique_ptr<QProcess> started(startCommandLine(arguments));
    QProcess& tool = *started;
    // Waits up to 60 s; a timeout or a crash gives -1. The unique_ptr deletes the process on every
    // return.
    if (!tool.waitForFinished(60000)) {
        tool.kill();
        tool.waitForFinished();
        return -1;
    }
    if (output)
        *output = tool.readAllStandardOutput();
    if (errors)
        *errors = tool.readAllStandardError();
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

QByteArray PageSession::devsim(const QStringList& arguments) const
{
    QProcess tool;
    // The --state folder is the one given to the program as DEVSIM_STATE, so the tool sees the
    // same simulated keyboard. The result of the wait is not checked, and the output is trimmed.
    tool.start(QStringLiteral(ZQA_APP_DIR "/devsim-ctl"), QStringList{"--state", appPath("devsim-state")} + arguments);
    tool.waitForFinished(10000);
    return tool.readAllStandardOutput().trimmed();
}

QString PageSession::simProperty(int id, int size) const
{
    return QString::fromUtf8(devsim({"prop", kKeyboard, QString::number(id), QString::number(size)}));
}

QString PageSession::simMemory(int address, int size) const
{
    // The address goes out in hexadecimal without a prefix, so 4096 is passed as "1000".
    return QString::fromUtf8(devsim({"memory", kKeyboard, QString::number(address, 16), QString::number(size)}));
}

QString PageSession::simLastNotify() const
{
    // Each line of the list is tab-separated. The keyboard's row is the one whose first field is
    // kKeyboard, and its tenth field is returned. value() yields an empty field for a short row,
    // and an empty string comes back when no row matches.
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
    // The window is focused with --sync before any key is sent. --clearmodifiers keeps held
    // modifiers out of the keys, which go 40 ms apart.
    const QString window = QString::number(windowId());
    return QProcess::execute("xdotool", {"windowfocus", "--sync", window}) == 0
        && QProcess::execute("xdotool", QStringList{"key", "--clearmodifiers", "--delay", "40"} + keys) == 0;
}

QString PageSession::fileDialogWindow(const QString& title) const
{
    // Checks every 100 ms, up to 100 times (about 10 s), and takes the first viewable window with
    // the title.
    for (int i = 0; i < 100; ++i) {
        QTest::qWait(100);
        for (const x11windows::TopLevel& window : x11windows::withTitle(title))
            if (window.viewable)
                return QString::number(window.id);
    }
    return QString();
}

bool PageSession::answerFileDialog(const QString& title, const QString& path) const
{
    const QString window = fileDialogWindow(title);
    return !window.isEmpty()
        && QProcess::execute("xdotool", {"windowfocus", "--sync", window}) == 0
        // Over whatever name the dialog suggests, as a user replaces it.
        && QProcess::execute("xdotool", {"key", "ctrl+a"}) == 0
        && QProcess::execute("xdotool", {"type", "--delay", "20", path}) == 0
        && QProcess::execute("xdotool", {"key", "Return"}) == 0;
}

bool PageSession::cancelFileDialog(const QString& title) const
{
    const QString window = fileDialogWindow(title);
    return !window.isEmpty()
        && QProcess::execute("xdotool", {"windowfocus", "--sync", window}) == 0
        && QProcess::execute("xdotool", {"key", "Escape"}) == 0;
}

// The main window: the quick-settings pop-up may carry the same title, shown or hidden; the
// main window is the viewable one, and the larger one while both are shown.
static x11windows::TopLevel mainWindow()
{
    const QList<x11windows::TopLevel> windows = x11windows::withTitle(kTitle);
    x11windows::TopLevel best = windows.value(0);
    // Area is computed in 64 bits. A viewable window beats a hidden one; between two of the same
    // state the larger wins, so a 1024×700 window (716800) beats a 440×620 pop-up (272800).
    const auto area = [](const x11windows::TopLevel& w) { return qint64(w.geometry.width()) * w.geometry.height(); };
    for (const x11windows::TopLevel& window : windows)
        if ((window.viewable && !best.viewable) || (window.viewable == best.viewable && area(window) > area(best)))
            best = window;
    return best;
}

unsigned long PageSession::windowId() const
{
    return mainWindow().id;
}

QRect PageSession::windowGeometry() const
{
    return mainWindow().geometry;
}

bool PageSession::windowViewable() const
{
    // Counts every viewable window with the title, so a shown pop-up also makes this true.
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
    // Empty when the grab is null or saving fails.
    return !picture.isNull() && picture.save(path) ? path : QString();
}
