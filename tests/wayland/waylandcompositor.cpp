/*
 * Runs a private Wayland compositor for tests inside a temporary folder that also serves as its
 * XDG_RUNTIME_DIR. start() builds the command line for weston or for a copy of kwin_wayland and
 * sends all output to compositor.log. It then polls first for the socket file and, when asked, for
 * the Xwayland display name, which comes from that log for weston and from a file the session
 * script writes for KWin. environment() then gives clients WAYLAND_DISPLAY and DISPLAY, and stop()
 * or the destructor ends the process.
 */
#include "waylandcompositor.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

namespace {

// The socket's name inside the runtime folder; socketPath() joins the two.
const QString kSocket = QStringLiteral("zqa-wayland");
// Limit for each of the two polls, socket and Xwayland, so start() can take about 40 seconds on
// top of the 5-second start wait.
constexpr int kStartTimeoutMs = 20000;

} // namespace

WaylandCompositor::WaylandCompositor()
{
    // Gives the runtime folder, used as the compositor's XDG_RUNTIME_DIR, read, write and search
    // rights for the owner only.
    QFile::setPermissions(runtime_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                               | QFileDevice::ExeOwner);
}

WaylandCompositor::~WaylandCompositor()
{
    // Stops the compositor in the body, before any member is destroyed, so the process is gone
    // before its runtime folder is deleted.
    stop();
}

void WaylandCompositor::stop()
{
    // Returns early when the process was never started or has already ended, so calling stop() and
    // then the destructor is harmless.
    if (process_.state() == QProcess::NotRunning)
        return;
    // Asks the process to end first; it is killed only when it has not finished within five
    // seconds.
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

// Debian's kwin_wayland carries a file capability that a container may refuse at exec; a copy
// without it runs.
QString WaylandCompositor::kwinCopy()
{
    // The copy lives in the runtime folder, so it is made once per object and removed with it.
    const QString copy = runtime_.filePath(QStringLiteral("kwin_wayland"));
    // If the copy fails, the returned path does not exist, and start() reports the failure through
    // waitForStarted.
    if (!QFileInfo::exists(copy))
        QFile::copy(QStringLiteral("/usr/bin/kwin_wayland"), copy);
    return copy;
}

bool WaylandCompositor::start(Kind kind, bool xwayland)
{
    // The compositor inherits the caller's environment, but with its own runtime folder and with
    // no WAYLAND_DISPLAY taken over from the caller.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QString program;
    QStringList arguments;
    switch (kind) {
    case Kind::WestonHeadless:
    case Kind::WestonNested:
        program = QStringLiteral("weston");
        // Headless weston draws nowhere, while the nested kind opens a window on DISPLAY through
        // the X11 backend. Both use pixman rendering, never go idle, and have a 1280x960 output.
        arguments = QStringList{kind == Kind::WestonHeadless ? QStringLiteral("--backend=headless-backend.so")
                                                  : QStringLiteral("--backend=x11-backend.so"),
                     QStringLiteral("--use-pixman"), QStringLiteral("--idle-time=0"),
                     QStringLiteral("--socket=") + kSocket, QStringLiteral("--width=1280"),
                     QStringLiteral("--height=960")};
        if (xwayland)
            arguments << QStringLiteral("--xwayland");
        break;
    case Kind::KWinNested:
        program = kwinCopy();
        // The X display comes from the inherited DISPLAY; an empty value is passed on unchanged.
        arguments = QStringList{QStringLiteral("--x11-display"), environment.value(QStringLiteral("DISPLAY")),
                     QStringLiteral("--socket"), kSocket, QStringLiteral("--width"),
                     QStringLiteral("1280"), QStringLiteral("--height"), QStringLiteral("960"),
                     QStringLiteral("--no-lockscreen")};
        // KWin hands its session program the Xwayland display: the program notes it and
        // lives as long as KWin does.
        if (xwayland)
            arguments << QStringLiteral("--xwayland") << QStringLiteral("--exit-with-session")
                      << writeSessionScript();
        // These two variables are set only for KWin; weston gets the environment without them.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        environment.insert(QStringLiteral("KWIN_COMPOSE"), QStringLiteral("Q"));
        break;
    }
    process_.setProcessEnvironment(environment);
    // Stdout and stderr go together into compositor.log, which log(), waitForSocket() and
    // waitForXwayland() read back while the process runs.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setStandardOutputFile(runtime_.filePath(QStringLiteral("compositor.log")));
    process_.start(program, arguments);
    // waitForStarted only confirms that the program was launched; whether it is ready for clients
    // is decided by the socket poll that follows.
    if (!process_.waitForStarted(5000)) {
        error_ = QStringLiteral("%1 did not start: %2").arg(program, process_.errorString());
        return false;
    }
    if (!waitForSocket())
        return false;
    // Without xwayland the socket alone means ready. With it, start() returns true only once a
    // display name is known.
    return !xwayland || waitForXwayland(kind);
}

bool WaylandCompositor::waitForSocket()
{
    // Polls every 50 ms and stops early when the process has ended, so a compositor that crashes
    // fails at once with the log's tail in error_ instead of after 20 seconds.
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (!QFileInfo::exists(socketPath())) {
        if (process_.state() != QProcess::Running || deadline.hasExpired()) {
            error_ = QStringLiteral("the compositor offered no socket: %1").arg(QString::fromUtf8(log()));
            return false;
        }
        QThread::msleep(50);
    }
    return true;
}

QString WaylandCompositor::writeSessionScript()
{
    const QString path = runtime_.filePath(QStringLiteral("session.sh"));
    QFile script(path);
    script.open(QIODevice::WriteOnly);
    // The script writes DISPLAY to a .part file and then renames it, so waitForXwayland never
    // reads a half-written name. It then loops while its parent lives, which keeps the session,
    // and with --exit-with-session also KWin, running.
    script.write(QStringLiteral("#!/bin/sh\necho \"$DISPLAY\" > '%1.part' && mv '%1.part' '%1'\n"
                                "while kill -0 $PPID 2>/dev/null; do sleep 1; done\n")
                     .arg(runtime_.filePath(QStringLiteral("xdisplay")))
                     .toUtf8());
    script.close();
    // Sets the execute bit, since the script's path is handed to KWin as the program to run.
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// Weston names its Xwayland display in its log; KWin hands it to its session program.
bool WaylandCompositor::waitForXwayland(Kind kind)
{
    const QDeadlineTimer deadline(kStartTimeoutMs);
    // Captures a display such as ":1" from weston's log line; each round searches the log tail
    // that log() returns.
    const QRegularExpression westonLine(QStringLiteral("xserver listening on display (:\\d+)"));
    while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
        // A missing or unreadable xdisplay file means not ready yet; once the file is renamed into
        // place, it holds the full name.
        if (kind == Kind::KWinNested) {
            QFile file(runtime_.filePath(QStringLiteral("xdisplay")));
            if (file.open(QIODevice::ReadOnly))
                xDisplay_ = QString::fromUtf8(file.readAll()).trimmed();
        } else {
            xDisplay_ = westonLine.match(QString::fromUtf8(log())).captured(1);
        }
        // An empty name, whether from no file, no match or a blank line, means keep waiting.
        if (!xDisplay_.isEmpty())
            return true;
        QThread::msleep(50);
    }
    // Reached when 20 seconds pass or when the compositor exits first.
    error_ = QStringLiteral("the compositor started no Xwayland: %1").arg(QString::fromUtf8(log()));
    return false;
}

QString WaylandCompositor::socketPath() const
{
    return runtime_.filePath(kSocket);
}

QProcessEnvironment WaylandCompositor::environment() const
{
    QProcessEnvironment environment;
    // Holds only these variables and is meant to be merged into a client's own environment;
    // WAYLAND_DISPLAY is given as the socket's absolute path.
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), socketPath());
    if (!xDisplay_.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), xDisplay_);
    return environment;
}

QByteArray WaylandCompositor::log() const
{
    QFile file(runtime_.filePath(QStringLiteral("compositor.log")));
    // Returns only the last 4000 bytes of the log; a missing log gives an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll().right(4000) : QByteArray();
}
