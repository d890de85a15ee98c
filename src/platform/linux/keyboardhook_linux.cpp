// The keyboard hook on X11: the RECORD extension reports the device events of the whole display
// to a client that only watches, so no key is grabbed from the focused program.
//
// Two X connections of our own: `control` creates, disables and frees the recording context;
// `data` receives the recorded events. install() sets both up on the owner's thread and waits
// until the server has started recording; from then on only the observer thread uses them,
// until remove() has joined it. An eventfd wakes that thread to stop; it disables the context
// and keeps reading until the server confirms the end of data.
#include "platform/keyboardhook.h"

#include "platform/linux/scancodetable_linux.h"
#include "platform/linux/windowkeysource_linux.h"
#include "platform/session.h"

#include <QDeadlineTimer>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/extensions/record.h>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr int kStartTimeoutMs = 5000;
}

struct KeyboardHook::Private {
    explicit Private(KeyboardHook* owner) : q(owner) {}

    bool openConnections();
    bool createContext();
    bool startObserver();
    bool awaitStartOfData();
    void stopObserver();
    void closeConnections();
    bool fail(const QString& reason);

    void observe();
    void requestEnd();
    static void onRecorded(XPointer closure, XRecordInterceptData* recorded);
    void post(const XRecordInterceptData& recorded);
    void deliver(quint64 fromSession, const KeyboardHookEvent& event);

    KeyboardHook* q;
    Display* control = nullptr;
    Display* data = nullptr;
    XRecordContext context = 0;
    int wakeFd = -1;
    std::unique_ptr<QThread> observer;
    // Counts installations; events carry the value of their own so that events of a removed
    // hook, still queued for the owner's thread, are dropped. Written only while no observer runs.
    quint64 session = 0;
    bool installed = false;
    // Whether the X server's keys are recorded; under Wayland the own windows' keys come from
    // windowKeys, and the X server (if any) adds the keys of X programs.
    bool recording = false;
    std::unique_ptr<WindowKeySource> windowKeys;
    // Progress of one recording, kept by the thread that reads the data connection.
    bool startOfData = false;
    bool disabling = false;
    bool endOfData = false;
    QString error;
};

bool KeyboardHook::Private::fail(const QString& reason)
{
    error = reason;
    return false;
}

bool KeyboardHook::Private::openConnections()
{
    control = XOpenDisplay(nullptr);
    if (!control)
        return fail(QStringLiteral("cannot open X display \"%1\"")
                        .arg(QString::fromLocal8Bit(XDisplayName(nullptr))));
    int opcode = 0;
    int firstEvent = 0;
    int firstError = 0;
    if (!XQueryExtension(control, "RECORD", &opcode, &firstEvent, &firstError))
        return fail(QStringLiteral("X display \"%1\" has no RECORD extension")
                        .arg(QString::fromLocal8Bit(DisplayString(control))));
    data = XOpenDisplay(DisplayString(control));
    if (!data)
        return fail(QStringLiteral("cannot open a second connection to X display \"%1\"")
                        .arg(QString::fromLocal8Bit(DisplayString(control))));
    return true;
}

bool KeyboardHook::Private::createContext()
{
    XRecordRange* range = XRecordAllocRange();
    if (!range)
        return fail(QStringLiteral("out of memory for the RECORD range"));
    range->device_events.first = KeyPress;
    range->device_events.last = KeyRelease;
    XRecordClientSpec clients = XRecordAllClients;
    context = XRecordCreateContext(control, 0, &clients, 1, &range, 1);
    XFree(range);
    if (!context)
        return fail(QStringLiteral("the X server refused a RECORD context"));
    // The data connection may use the context only once the server has created it.
    XSync(control, False);
    return true;
}

bool KeyboardHook::Private::startObserver()
{
    wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0)
        return fail(QStringLiteral("cannot create the stop event: %1").arg(qt_error_string(errno)));
    startOfData = false;
    disabling = false;
    endOfData = false;
    if (!XRecordEnableContextAsync(data, context, &Private::onRecorded,
                                   reinterpret_cast<XPointer>(this)))
        return fail(QStringLiteral("cannot enable the RECORD context"));
    XFlush(data);
    if (!awaitStartOfData())
        return fail(QStringLiteral("the X server did not start recording"));
    observer.reset(QThread::create([this] { observe(); }));
    observer->setObjectName(QStringLiteral("KeyboardHook"));
    observer->start();
    return true;
}

// Keys pressed after install() returns must be seen, but the server may still handle other
// clients' requests before our enable request: wait for its confirmation.
bool KeyboardHook::Private::awaitStartOfData()
{
    const QDeadlineTimer deadline(kStartTimeoutMs);
    XRecordProcessReplies(data);
    while (!startOfData && !endOfData) {
        pollfd fd = {ConnectionNumber(data), POLLIN, 0};
        const int ready = poll(&fd, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || (fd.revents & (POLLHUP | POLLERR | POLLNVAL)))
            return false;
        XRecordProcessReplies(data);
    }
    return startOfData;
}

void KeyboardHook::Private::observe()
{
    const int xFd = ConnectionNumber(data);
    while (!endOfData) {
        pollfd fds[2] = {{xFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents & POLLIN)
            requestEnd();
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR))
            XRecordProcessReplies(data);
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))
            break;
    }
}

void KeyboardHook::Private::requestEnd()
{
    eventfd_t ignored = 0;
    eventfd_read(wakeFd, &ignored);
    if (disabling)
        return;
    disabling = true;
    XRecordDisableContext(control, context);
    XFlush(control);
}

// Runs inside XRecordProcessReplies: on the installing thread until recording has started,
// then on the observer thread.
void KeyboardHook::Private::onRecorded(XPointer closure, XRecordInterceptData* recorded)
{
    auto* self = reinterpret_cast<Private*>(closure);
    if (recorded->category == XRecordFromServer)
        self->post(*recorded);
    else if (recorded->category == XRecordStartOfData)
        self->startOfData = true;
    else if (recorded->category == XRecordEndOfData)
        self->endOfData = true;
    XRecordFreeData(recorded);
}

void KeyboardHook::Private::post(const XRecordInterceptData& recorded)
{
    // A device event is recorded as the 32-byte wire event: type, then the key code.
    if (!recorded.data || recorded.data_len * 4 < 2)
        return;
    const int type = recorded.data[0] & 0x7F;
    if (type != KeyPress && type != KeyRelease)
        return;
    const std::optional<ScanCode> scan = scanCodeForXKeyCode(recorded.data[1]);
    if (!scan)
        return;
    KeyboardHookEvent event;
    event.action = type == KeyPress ? KeyboardHookEvent::Pressed : KeyboardHookEvent::Released;
    event.scanCode = scan->code;
    event.extended = scan->extended;
    QMetaObject::invokeMethod(
        q, [this, fromSession = session, event] { deliver(fromSession, event); },
        Qt::QueuedConnection);
}

void KeyboardHook::Private::deliver(quint64 fromSession, const KeyboardHookEvent& event)
{
    Q_ASSERT(QThread::currentThread() == q->thread());
    if (!installed || fromSession != session)
        return;
    emit q->keyEvent(event);
}

void KeyboardHook::Private::stopObserver()
{
    if (!observer)
        return;
    eventfd_write(wakeFd, 1);
    observer->wait();
    observer.reset();
}

void KeyboardHook::Private::closeConnections()
{
    if (context)
        XRecordFreeContext(control, context);
    context = 0;
    if (data)
        XCloseDisplay(data);
    data = nullptr;
    if (control)
        XCloseDisplay(control);
    control = nullptr;
    if (wakeFd >= 0)
        close(wakeFd);
    wakeFd = -1;
}

KeyboardHook::KeyboardHook(QObject* parent) : QObject(parent), d(std::make_unique<Private>(this))
{
    qRegisterMetaType<KeyboardHookEvent>();
}

KeyboardHook::~KeyboardHook()
{
    remove();
}

bool KeyboardHook::install()
{
    Q_ASSERT(QThread::currentThread() == thread());
    remove();
    d->error.clear();
    const bool ownWindowsAreWayland = currentSession().server == DisplayServer::Wayland;
    const bool noDisplay = ownWindowsAreWayland && !currentSession().xDisplay;
    if (noDisplay) {
        d->error = QStringLiteral("no X display: only keys typed into this program are seen");
    } else {
        d->recording = d->openConnections() && d->createContext() && d->startObserver();
        if (!d->recording)
            d->closeConnections();
    }
    if (!d->recording && !ownWindowsAreWayland)
        return false;
    if (ownWindowsAreWayland) {
        const quint64 session = d->session;
        d->windowKeys = std::make_unique<WindowKeySource>(
            [this, session](const KeyboardHookEvent& event) { d->deliver(session, event); });
    }
    d->installed = true;
    return true;
}

KeyboardHook::Reach KeyboardHook::sessionReach()
{
    const Session session = currentSession();
    switch (session.server) {
    case DisplayServer::X11:
        return Reach::Everywhere;
    case DisplayServer::XWayland:
        return Reach::XWindows;
    case DisplayServer::Wayland:
        return session.xDisplay ? Reach::XWindows : Reach::ThisProgram;
    case DisplayServer::Other:
        break;
    }
    return session.xDisplay ? Reach::Everywhere : Reach::Nothing;
}

KeyboardHook::Reach KeyboardHook::reach() const
{
    if (!d->installed)
        return Reach::Nothing;
    if (!d->windowKeys)
        return currentSession().server == DisplayServer::X11 ? Reach::Everywhere : Reach::XWindows;
    return d->recording ? Reach::XWindows : Reach::ThisProgram;
}

void KeyboardHook::remove()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (!d->installed)
        return;
    d->windowKeys.reset();
    d->stopObserver();
    d->closeConnections();
    d->recording = false;
    d->installed = false;
    ++d->session;
}

bool KeyboardHook::isInstalled() const
{
    return d->installed;
}

QString KeyboardHook::errorString() const
{
    return d->error;
}

} // namespace platform
