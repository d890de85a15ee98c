#include "platform/desktopprocesses.h"

#include "platform/linux/processentry_linux.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QVector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>
#include <dirent.h>
#include <memory>
#include <unistd.h>

namespace platform {
namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// A window's 32-bit items of `property` (type `type`); empty when it is missing.
QVector<long> longItems(Display* display, Window window, Atom property, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    QVector<long> items;
    if (XGetWindowProperty(display, window, property, 0, 1 << 16, False, type, &actualType, &format,
                           &count, &remaining, &data) == Success && data && format == 32) {
        items.resize(int(count));
        std::memcpy(items.data(), data, count * sizeof(long));
    }
    if (data)
        XFree(data);
    return items;
}

// The desktop's top-level windows: the window manager's client list, or, where no window
// manager keeps one, the root window's mapped children.
QVector<Window> topLevelWindows(Display* display)
{
    const Window root = DefaultRootWindow(display);
    QVector<Window> windows;
    for (long item : longItems(display, root, XInternAtom(display, "_NET_CLIENT_LIST", False), XA_WINDOW))
        windows.append(Window(item));
    if (!windows.isEmpty())
        return windows;
    Window rootReturn = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count))
        return windows;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable
            && !attributes.override_redirect)
            windows.append(children[i]);
    }
    if (children)
        XFree(children);
    return windows;
}

QSet<qint64> windowOwners()
{
    QSet<qint64> owners;
    // Nothing to ask where there is no X server (a Wayland session without XWayland).
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return owners;
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display)
        return owners;
    const Atom pidAtom = XInternAtom(display.get(), "_NET_WM_PID", False);
    for (Window window : topLevelWindows(display.get())) {
        const QVector<long> pid = longItems(display.get(), window, pidAtom, XA_CARDINAL);
        if (!pid.isEmpty() && pid.constFirst() > 0)
            owners.insert(pid.constFirst());
    }
    return owners;
}

// Every process's parent, from the "stat" files of the process table.
QHash<qint64, qint64> parents(const QString& root)
{
    QHash<qint64, qint64> parentOf;
    DIR* table = ::opendir(QFile::encodeName(root).constData());
    if (!table)
        return parentOf;
    while (const dirent* entry = ::readdir(table)) {
        if (!linux_proc::isProcessDirectory(entry->d_name))
            continue;
        QFile stat(root + QLatin1Char('/') + QFile::decodeName(entry->d_name) + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        const int nameEnd = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
        if (nameEnd < 0 || fields.size() < 2)
            continue;
        parentOf.insert(QByteArray(entry->d_name).toLongLong(), fields.at(1).toLongLong());
    }
    ::closedir(table);
    return parentOf;
}

// The processes below the session's first process: the ancestor of this program just below the
// system's first process (the display manager's session, the desktop's launcher, a terminal's
// login). A process whose parent ended was handed to the system's first process and is outside
// the session, like the system's services.
QSet<qint64> sessionProcesses(const QString& root)
{
    const QHash<qint64, qint64> parentOf = parents(root);
    qint64 sessionRoot = ::getpid();
    for (int depth = 0; depth < 4096; ++depth) {
        const qint64 parent = parentOf.value(sessionRoot, 0);
        if (parent <= 1)
            break;
        sessionRoot = parent;
    }
    QSet<qint64> inSession;
    if (!parentOf.contains(sessionRoot) || parentOf.value(sessionRoot) == 0)
        return inSession;
    for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
        qint64 ancestor = it.key();
        for (int depth = 0; depth < 4096 && ancestor > 1; ++depth) {
            if (ancestor == sessionRoot) {
                inSession.insert(it.key());
                break;
            }
            ancestor = parentOf.value(ancestor, 0);
        }
    }
    return inSession;
}

} // namespace

DesktopProcesses desktopProcesses(const QString& processRoot)
{
    const QString root = processRoot.isEmpty() ? QStringLiteral("/proc") : processRoot;
    return {windowOwners(), sessionProcesses(root)};
}

} // namespace platform
