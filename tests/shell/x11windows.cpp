/*
 * Reads the X server's window tree through a fresh Xlib connection in each public call, and turns
 * it into TopLevel records or root-relative rectangles; it also sends a WM_DELETE_WINDOW message
 * and runs xdotool. all() lists the root's direct children with title, WM_CLASS name, map state
 * and geometry, and withTitle, viewableCount and viewableOfSize filter that list. embeddedWindow
 * and embeddedCount first pick hosts by title, then walk each host's subtree on their own
 * connection with findBelow or countBelow. Connections are closed by DisplayPtr when the opening
 * function returns, and buffers that Xlib hands out are released with XFree.
 */
#include "x11windows.h"

#include <QProcess>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace x11windows {
namespace {

// unique_ptr does not call its deleter on a null pointer, so a failed XOpenDisplay needs no
// special handling when the pointer goes out of scope.
struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Gives the title, or an empty string when the window has neither property.
QString titleOf(Display* display, Window window)
{
    // The UTF-8 title first: WM_NAME holds titles outside Latin-1 in another encoding.
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // The length argument counts 32-bit units, so at most 4096 of them are read. A format of 8
    // makes count a number of bytes for fromUtf8.
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 4096, False,
                           XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &remaining, &data) == Success
        && data && format == 8 && count > 0) {
        const QString title = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
        XFree(data);
        return title;
    }
    // A buffer returned alongside a failed check is freed before falling back to WM_NAME.
    if (data)
        XFree(data);
    XTextProperty property{};
    if (!XGetWMName(display, window, &property) || !property.value)
        return QString();
    const QString title = QString::fromUtf8(reinterpret_cast<const char*>(property.value),
                                            int(property.nitems));
    XFree(property.value);
    return title;
}

// Gives the first WM_CLASS string (res_name), not res_class, or an empty string when the window
// has no class hint.
QString classOf(Display* display, Window window)
{
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint))
        return QString();
    const QString name = QString::fromLocal8Bit(hint.res_name);
    // Xlib allocated both strings, so both are freed even though only the name is kept.
    XFree(hint.res_name);
    XFree(hint.res_class);
    return name;
}

} // namespace

// This is an exact, case-sensitive match on the whole title. Each call opens a new connection
// through all(), so the list is a snapshot at the time of the call.
QList<TopLevel> withTitle(const QString& title)
{
    QList<TopLevel> found;
    for (const TopLevel& window : all()) {
        if (window.title == title)
            found.append(window);
    }
    return found;
}

// Only direct children of the root are listed, in the order XQueryTree returns them. An
// unreachable display or a failed query gives an empty list.
QList<TopLevel> all()
{
    QList<TopLevel> found;
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display)
        return found;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display.get(), DefaultRootWindow(display.get()), &root, &parent, &children,
                    &count))
        return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        // The result is not checked. Because attributes starts zeroed, a window that cannot be
        // read shows as not viewable, with a 0x0 rectangle at the origin.
        XGetWindowAttributes(display.get(), children[i], &attributes);
        TopLevel window;
        window.id = children[i];
        window.title = titleOf(display.get(), children[i]);
        window.className = classOf(display.get(), children[i]);
        window.viewable = attributes.map_state == IsViewable;
        // x and y are relative to the parent, which for these windows is the root.
        window.geometry = QRect(attributes.x, attributes.y, attributes.width, attributes.height);
        found.append(window);
    }
    if (children)
        XFree(children);
    return found;
}

// A result of 0 can mean that no window has the title or that every such window is unmapped.
int viewableCount(const QString& title)
{
    int count = 0;
    for (const TopLevel& window : withTitle(title))
        count += window.viewable ? 1 : 0;
    return count;
}

// Only width and height are compared; the position is ignored.
bool viewableOfSize(const QSize& size)
{
    for (const TopLevel& window : all())
        if (window.viewable && window.geometry.size() == size)
            return true;
    return false;
}

namespace {

// Depth-first search. A child whose class matches gives the result at that level; any other child
// has its own subtree searched.
QRect findBelow(Display* display, Window window, const QString& className)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return QRect();
    QRect found;
    // found.isEmpty() doubles as "not found yet", so a match with zero width or height does not
    // stop the loop, and later children may overwrite it.
    for (unsigned int i = 0; i < count && found.isEmpty(); ++i) {
        if (classOf(display, children[i]) == className) {
            XWindowAttributes attributes{};
            XGetWindowAttributes(display, children[i], &attributes);
            int x = 0, y = 0;
            Window child = 0;
            // Translating the window's origin to the root gives its screen position. For example,
            // a window at (5,5) inside a parent placed at (100,200) on the root reports (105,205).
            XTranslateCoordinates(display, children[i], root, 0, 0, &x, &y, &child);
            found = QRect(x, y, attributes.width, attributes.height);
        } else {
            found = findBelow(display, children[i], className);
        }
    }
    if (children)
        XFree(children);
    return found;
}

// A matching window counts once and its own subtree is not searched. For example, host → A (match)
// → B (match) gives 1.
int countBelow(Display* display, Window window, const QString& className)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return 0;
    int found = 0;
    for (unsigned int i = 0; i < count; ++i)
        found += classOf(display, children[i]) == className ? 1
                                                             : countBelow(display, children[i], className);
    if (children)
        XFree(children);
    return found;
}

} // namespace

// One connection is shared by all hosts. If it fails to open, each host adds 0.
int embeddedCount(const QString& hostTitle, const QString& className)
{
    DisplayPtr display(XOpenDisplay(nullptr));
    int count = 0;
    for (const TopLevel& host : withTitle(hostTitle))
        count += display ? countBelow(display.get(), Window(host.id), className) : 0;
    return count;
}

// Hosts are tried in the order all() lists them, and the first non-empty rectangle wins.
QRect embeddedWindow(const QString& hostTitle, const QString& className)
{
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display)
        return QRect();
    for (const TopLevel& host : withTitle(hostTitle)) {
        const QRect found = findBelow(display.get(), Window(host.id), className);
        if (!found.isEmpty())
            return found;
    }
    return QRect();
}

// An owner of 0 (None) means no client holds the selection. A failed connection also reads as no
// owner.
bool selectionHasOwner(const char* selection)
{
    DisplayPtr display(XOpenDisplay(nullptr));
    return display
           && XGetSelectionOwner(display.get(), XInternAtom(display.get(), selection, False)) != 0;
}

// Builds the ICCCM WM_PROTOCOLS client message with CurrentTime as the timestamp. It is sent
// straight to the window with an empty event mask.
bool requestClose(unsigned long window)
{
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display.get(), window, False, NoEventMask, &event) != 0;
    // The flush sends the event before DisplayPtr closes the connection on return.
    XFlush(display.get());
    return sent;
}

// Waits up to 15 seconds. The output is read even after a timeout or a failed start, in which case
// it may be empty or partial.
QString xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(15000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

} // namespace x11windows
