// A stand-in for a desktop's tray: the StatusNotifier watcher service on the session bus, with
// a host registered. Each tray icon that registers with it is printed as one line
// "registered SERVICE" on standard output.

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusError>
#include <QStringList>
#include <cstdio>

// Exported on the object it is attached to; the properties are fixed, and the host always reads as
// registered.
class Watcher : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    explicit Watcher(QObject* parent) : QDBusAbstractAdaptor(parent) {}

    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return items_; }

public slots:
    // Each call adds the service again, even for a name already listed, and prints it; the flush
    // lets a parent reading the pipe see the line at once.
    void RegisterStatusNotifierItem(const QString& service)
    {
        items_.append(service);
        std::printf("registered %s\n", qPrintable(service));
        std::fflush(stdout);
        emit StatusNotifierItemRegistered(service);
    }
    // Nothing is stored for a host; only the signal is emitted.
    void RegisterStatusNotifierHost(const QString&) { emit StatusNotifierHostRegistered(); }

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    QStringList items_;
};

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QObject root;
    // The adaptor is a child of root and is exported with it when root is registered.
    new Watcher(&root);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object path is registered before the service name; if either fails, the error goes to
    // standard error and the process exits with status 1.
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &root)
        || !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
        std::fprintf(stderr, "cannot register the watcher: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    // "ready" tells a parent reading standard output that the service name is now held.
    std::printf("ready\n");
    std::fflush(stdout);
    return application.exec();
}

#include "fakestatusnotifierwatcher.moc"
