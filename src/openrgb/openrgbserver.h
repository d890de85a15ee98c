#pragma once
// The OpenRGB SDK server: listens on the loopback address only, serves at most kMaxClients
// clients at once on the GUI thread's event loop (no thread of its own), and tells them when
// the keyboards change. Nothing listens before start() or after stop().

#include <QList>
#include <QObject>
#include <QTcpServer>

class LightingTarget;
class OpenRgbSession;

class OpenRgbServer : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxClients = 4;

    explicit OpenRgbServer(LightingTarget& target, QObject* parent = nullptr);
    ~OpenRgbServer() override;

    // Listens on 127.0.0.1:port (0: any free port); false with errorString() when it cannot.
    bool start(quint16 port);
    void stop();
    bool isListening() const { return server_.isListening(); }
    quint16 port() const { return server_.serverPort(); }
    QString errorString() const { return server_.errorString(); }
    int clientCount() const { return sessions_.size(); }
    QStringList clientNames() const;

public slots:
    // The keyboards were plugged in or out: clients read the controller list again.
    void notifyDeviceListUpdated();

signals:
    void clientCountChanged(int count);

private:
    void acceptClients();

    LightingTarget& target_;
    QTcpServer server_;
    QList<OpenRgbSession*> sessions_;
};
