#pragma once
// One connected OpenRGB SDK client: reads its packets, answers them, and hands its lighting
// changes to the target. A client that breaks the protocol is cut off, never guessed at:
// a header without the magic, a packet larger than any request of the protocol, a packet
// that does not arrive whole within kPacketTimeoutMs, or replies piling up unread.

#include "openrgb/openrgbwire.h"

#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

class LightingTarget;

class OpenRgbSession : public QObject {
    Q_OBJECT
public:
    // The largest request data taken: a colour update for far more LEDs than the keyboard has.
    static constexpr quint32 kMaxDataSize = 64 * 1024;
    // Replies a client may leave unread before it is cut off.
    static constexpr qint64 kMaxUnsent = 1024 * 1024;
    static constexpr int kPacketTimeoutMs = 10000;
    static constexpr int kMaxNameLength = 64;

    // Takes the connected socket.
    OpenRgbSession(QTcpSocket* socket, LightingTarget& target, QObject* parent = nullptr);
    ~OpenRgbSession() override;

    QString clientName() const { return name_; }
    quint32 protocol() const { return protocol_; }
    // Tells a client that knows the notice that the controller list changed.
    void sendDeviceListUpdated();
    // A name fit to show: printable characters only, at most kMaxNameLength.
    static QString displayName(const QString& name);

signals:
    // The connection ended or was cut off; the session may be deleted.
    void finished();

private:
    void readPackets();
    void handle(const openrgb::PacketHeader& header, const QByteArray& data);
    void answerControllerData(quint32 deviceIndex, const QByteArray& data);
    void changeLighting(const openrgb::PacketHeader& header, const QByteArray& data);
    void send(quint32 deviceIndex, quint32 packetId, const QByteArray& data = QByteArray());
    void cutOff(const QString& reason);

    QPointer<QTcpSocket> socket_;
    LightingTarget& target_;
    QByteArray buffer_;
    QTimer packetTimer_;
    QString name_;
    quint32 protocol_ = 0;
    bool finished_ = false;
};
