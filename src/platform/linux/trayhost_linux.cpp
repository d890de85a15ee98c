// Tray hosts on Linux. StatusNotifier items are shown by the host behind the watcher service
// "org.kde.StatusNotifierWatcher", which says whether a host has registered with it. X trays
// own the selection "_NET_SYSTEM_TRAY_S<screen>" of the X display (only X windows can dock).
#include "platform/trayhost.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QX11Info>

#include <xcb/xcb.h>

namespace platform {

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
constexpr int kQueryTimeoutMs = 2000;

bool statusNotifierHostRegistered()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(kWatcherService))
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get.setArguments({kWatcherService, QStringLiteral("IsStatusNotifierHostRegistered")});
    const QDBusMessage answer = bus.call(get, QDBus::Block, kQueryTimeoutMs);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        return false;
    return answer.arguments().first().value<QDBusVariant>().variant().toBool();
}

bool xTrayPresent()
{
    if (!QX11Info::isPlatformX11())
        return false;
    xcb_connection_t* connection = QX11Info::connection();
    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(QX11Info::appScreen());
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool present = owner && owner->owner != XCB_NONE;
    free(owner);
    free(atom);
    return present;
}

} // namespace

struct TrayHostWatch::Private {
    QDBusServiceWatcher* watcher = nullptr;
};

TrayHostWatch::TrayHostWatch(QObject* parent) : QObject(parent), d(std::make_unique<Private>())
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    d->watcher = new QDBusServiceWatcher(kWatcherService, bus,
                                         QDBusServiceWatcher::WatchForRegistration, this);
    connect(d->watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        if (statusNotifierHostRegistered())
            emit appeared();
    });
    // A watcher may come up before its host registers with it: the host's sign-in counts too.
    bus.connect(kWatcherService, kWatcherPath, kWatcherService,
                QStringLiteral("StatusNotifierHostRegistered"), this, SIGNAL(appeared()));
}

TrayHostWatch::~TrayHostWatch() = default;

bool TrayHostWatch::isPresent() const
{
    return statusNotifierHostRegistered() || xTrayPresent();
}

} // namespace platform
