#include "platform/instancewindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>
#include <memory>
#include <vector>

namespace platform {
namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// One property of a window as raw items; empty when it is missing.
std::vector<unsigned char> windowProperty(Display* display, Window window, Atom property,
                                          Atom type, int& format, unsigned long& count)
{
    Atom actualType = None;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    count = 0;
    format = 0;
    if (XGetWindowProperty(display, window, property, 0, 1 << 16, False, type, &actualType,
                           &format, &count, &remaining, &data) != Success || !data)
        return {};
    const size_t itemSize = format == 32 ? sizeof(long) : size_t(format / 8);
    std::vector<unsigned char> bytes(data, data + count * itemSize);
    XFree(data);
    return bytes;
}

QString windowTitle(Display* display, Window window)
{
    int format = 0;
    unsigned long count = 0;
    auto bytes = windowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                                XInternAtom(display, "UTF8_STRING", False), format, count);
    if (bytes.empty())
        bytes = windowProperty(display, window, XA_WM_NAME, XA_STRING, format, count);
    const QString title = QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()),
                                            int(bytes.size()));
    return title.left(1023);
}

quint64 windowProcessId(Display* display, Window window)
{
    int format = 0;
    unsigned long count = 0;
    auto bytes = windowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False),
                                XA_CARDINAL, format, count);
    if (bytes.size() < sizeof(long) || format != 32)
        return 0;
    long pid = 0;
    std::memcpy(&pid, bytes.data(), sizeof(long));
    return quint64(pid);
}

void activate(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // from a pager: the request comes from the user
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XRaiseWindow(display, window);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XFlush(display);
}

} // namespace

bool activateWindowOfProcess(quint64 processId, const QRegularExpression& titlePattern)
{
    if (processId == 0 || processId > 0xffffffffULL)
        return false;
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display)
        return false;
    int format = 0;
    unsigned long count = 0;
    auto bytes = windowProperty(display.get(), DefaultRootWindow(display.get()),
                                XInternAtom(display.get(), "_NET_CLIENT_LIST", False), XA_WINDOW,
                                format, count);
    const auto* windows = reinterpret_cast<const long*>(bytes.data());
    for (unsigned long i = 0; i < count && format == 32; ++i) {
        const Window window = Window(windows[i]);
        if (windowProcessId(display.get(), window) != processId)
            continue;
        const QString title = windowTitle(display.get(), window);
        if (title.isEmpty() || !titlePattern.match(title).hasMatch())
            continue;
        activate(display.get(), window);
        return true;
    }
    return false;
}

} // namespace platform
