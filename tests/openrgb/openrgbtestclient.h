#pragma once
// A raw loopback client for the server tests: sends packets and waits for whole replies.

#include "openrgb/openrgbwire.h"

#include <QTcpSocket>
#include <QTest>

class OpenRgbTestClient {
public:
    bool connectTo(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(5000);
    }
    void send(quint32 device, quint32 id, const QByteArray& data = QByteArray())
    {
        sendRaw(openrgb::packet(device, id, data));
    }
    void sendRaw(const QByteArray& bytes)
    {
        socket.write(bytes);
        socket.flush();
    }
    // The next whole packet; false when none came while the event loop ran for a while.
    bool receive(openrgb::PacketHeader& header, QByteArray& data)
    {
        for (int i = 0; i < 100; ++i) {
            if (openrgb::readHeader(buffer, header) &&
                buffer.size() >= openrgb::kHeaderSize + int(header.dataSize)) {
                data = buffer.mid(openrgb::kHeaderSize, int(header.dataSize));
                buffer.remove(0, openrgb::kHeaderSize + int(header.dataSize));
                return true;
            }
            QTest::qWait(20);
            buffer.append(socket.readAll());
        }
        return false;
    }
    quint32 askU32(quint32 id, const QByteArray& data = QByteArray())
    {
        send(0, id, data);
        openrgb::PacketHeader header;
        QByteArray reply;
        if (!receive(header, reply) || header.packetId != id)
            return 0xffffffffu;
        openrgb::Reader in(reply);
        return in.u32();
    }
    // Whether the server closed the connection while the event loop ran for a while.
    bool closedByServer()
    {
        for (int i = 0; i < 100 && socket.state() == QAbstractSocket::ConnectedState; ++i)
            QTest::qWait(20);
        return socket.state() != QAbstractSocket::ConnectedState;
    }

    QTcpSocket socket;
    QByteArray buffer;
};
