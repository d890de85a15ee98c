/*
 * Listens for MapNotify on the root window from a thread with its own X connection and records,
 * per process id, when its first window was mapped; mappedAt waits on a condition until that entry
 * appears. The clock given to start() must outlive the object, since the thread reads it until the
 * destructor joins.
 */
#include "mapwatch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

qint64 windowPid(Display* display, Window window, Atom pidAtom)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    qint64 pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32 && count == 1)
        pid = qint64(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

} // namespace

MapWatch::~MapWatch()
{
    stopping = true;
    if (wakeFd >= 0) {
        const quint64 one = 1;
        (void)::write(wakeFd, &one, sizeof one);
    }
    if (thread.joinable())
        thread.join();
    if (wakeFd >= 0)
        ::close(wakeFd);
}

bool MapWatch::start(const QElapsedTimer& clock)
{
    wakeFd = ::eventfd(0, EFD_CLOEXEC);
    if (wakeFd < 0)
        return false;
    thread = std::thread([this, &clock] { listen(&clock); });
    return true;
}

void MapWatch::listen(const QElapsedTimer* clock)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XFlush(display);
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    while (!stopping) {
        // Events Xlib has already buffered don't show on the socket, so they are drained before
        // each poll.
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify)
                continue;
            // Timed before windowPid, whose property query waits on a round trip to the server.
            const double at = clock->nsecsElapsed() / 1e6;
            const qint64 pid = windowPid(display, event.xmap.window, pidAtom);
            QMutexLocker lock(&mutex);
            if (pid > 0 && !firstMap.contains(pid)) {
                firstMap.insert(pid, at);
                mapped.wakeAll();
            }
        }
        ::poll(fds, 2, -1);
    }
    XCloseDisplay(display);
}

double MapWatch::mappedAt(qint64 pid, int timeoutMs)
{
    QMutexLocker lock(&mutex);
    QElapsedTimer waited;
    waited.start();
    while (!firstMap.contains(pid) && waited.elapsed() < timeoutMs)
        mapped.wait(&mutex, ulong(timeoutMs - waited.elapsed()));
    return firstMap.value(pid, -1);
}
