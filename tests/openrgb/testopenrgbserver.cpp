// The server over real loopback sockets: what a client is told and what it changes, and that
// a client breaking the protocol is cut off while the others go on.

#include "openrgb/openrgbcontroller.h"
#include "openrgb/openrgbserver.h"
#include "openrgb/openrgbsession.h"
#include "fakelightingtarget.h"
#include "openrgbtestclient.h"
#include "zqa_test.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace openrgb;

namespace {
// Encodes one value with the protocol's own Writer, so a test's payload (a protocol version, a
// controller index) is laid out the way the server reads it.
QByteArray u32Data(quint32 value)
{
    Writer out;
    out.u32(value);
    return out.bytes();
}
} // namespace

class TestOpenRgbServer : public QObject {
    Q_OBJECT
private:
    // The fake the server reports as its device list and that records every lighting change a
    // client makes.
    std::unique_ptr<FakeLightingTarget> target;
    // Built from a reference to *target, so it must be destroyed before the target.
    std::unique_ptr<OpenRgbServer> server;

    // The handshake a real client makes: it asks for `version` and expects the server's newest
    // protocol back, then names itself with a NUL-terminated string that gets no reply. Later
    // lighting changes carry this name.
    void connectClient(OpenRgbTestClient& client, quint32 version = kNewestProtocol)
    {
        QVERIFY(client.connectTo(server->port()));
        QCOMPARE(client.askU32(RequestProtocolVersion, u32Data(version)), kNewestProtocol);
        QByteArray name("Home Assistant");
        name.append('\0');
        client.send(0, SetClientName, name);
    }

private slots:
    void init()
    {
        // A fresh target and server for every test function; start(0) lets the system pick a free
        // port, read back through port().
        target = std::make_unique<FakeLightingTarget>();
        server = std::make_unique<OpenRgbServer>(*target);
        QVERIFY(server->start(0));
    }

    void cleanup()
    {
        // The server goes first because it holds a reference to the target.
        server.reset();
        target.reset();
    }

    void listensOnLoopbackOnly()
    {
        OpenRgbTestClient client;
        QVERIFY(client.connectTo(server->port()));
        // The connection reaches the server on the IPv4 loopback address; stop() must also close
        // connections it already accepted.
        QCOMPARE(client.socket.peerAddress(), QHostAddress(QHostAddress::LocalHost));
        server->stop();
        QVERIFY(!server->isListening());
        QVERIFY(client.closedByServer());
    }

    void countAndDescription()
    {
        OpenRgbTestClient client;
        connectClient(client);
        QCOMPARE(client.askU32(RequestControllerCount), 1u);
        // Asks for controller 0 in the protocol-3 layout; the reply must match, byte for byte, the
        // description of the fake's first device at version 3.
        client.send(0, RequestControllerData, u32Data(3));
        PacketHeader header;
        QByteArray data;
        QVERIFY(client.receive(header, data));
        QCOMPARE(header.packetId, quint32(RequestControllerData));
        QCOMPARE(data, Controller::description(target->list.first(), 3));
    }

    // A protocol-0 client sends no version and gets the version-0 layout.
    void protocolZeroClient()
    {
        OpenRgbTestClient client;
        QVERIFY(client.connectTo(server->port()));
        // No version request was made, so the session stays at protocol 0 and this request carries
        // no data.
        client.send(0, RequestControllerData);
        PacketHeader header;
        QByteArray data;
        QVERIFY(client.receive(header, data));
        QCOMPARE(data, Controller::description(target->list.first(), 0));
    }

    void colourChangeCarriesClientName()
    {
        OpenRgbTestClient client;
        connectClient(client);
        Writer leds;
        // One LED set to pure red. QTRY_COMPARE waits because the server handles the packet only
        // when the event loop runs.
        leds.u16(1);
        leds.color({255, 0, 0});
        client.send(0, UpdateLeds, leds.sizedBlock());
        QTRY_COMPARE(target->changes.size(), 1);
        QCOMPARE(target->changes.first().client, QStringLiteral("Home Assistant"));
        QCOMPARE(target->changes.first().hardwareId, QStringLiteral("hid-1"));
        QCOMPARE(int(target->changes.first().lighting.red), 255);
        // An LED update is applied without being saved.
        QVERIFY(!target->changes.first().save);
    }

    // Unknown requests, a controller that does not exist and requests of later versions are
    // answered by nothing, and the session goes on.
    void unknownRequestsHarmless()
    {
        OpenRgbTestClient client;
        connectClient(client);
        // In turn: an unknown packet id with a body, a controller index that does not exist, a
        // mode update for it with junk data, and id 140. The count request afterwards must be
        // answered first, so none of these produced a reply, and none changed the target.
        client.send(0, 9999, QByteArray(10, 'x'));
        client.send(7, RequestControllerData, u32Data(3));
        client.send(7, UpdateMode, QByteArray(8, '\xff'));
        client.send(0, 140);
        QCOMPARE(client.askU32(RequestControllerCount), 1u);
        QVERIFY(target->changes.isEmpty());
    }

    void cutOff_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("garbage") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
        // Each row keeps only the first 12 bytes of a real header and appends its own data-size
        // field. The server must reject the size before any data follows; the last row sits one
        // byte past the limit.
        QTest::newRow("huge length") << packet(0, UpdateLeds).left(12) + QByteArray::fromHex("ffffff7f");
        QTest::newRow("just over the limit") << packet(0, UpdateLeds).left(12) + u32Data(OpenRgbSession::kMaxDataSize + 1);
    }

    // The client that breaks the protocol is cut off; another client goes on.
    void cutOff()
    {
        QFETCH(QByteArray, bytes);
        OpenRgbTestClient good;
        connectClient(good);
        OpenRgbTestClient bad;
        QVERIFY(bad.connectTo(server->port()));
        // A successful connectTo() does not mean the server has accepted yet, so this waits until
        // both sessions exist.
        QTRY_COMPARE(server->clientCount(), 2);
        bad.sendRaw(bytes);
        QVERIFY(bad.closedByServer());
        QTRY_COMPARE(server->clientCount(), 1);
        QCOMPARE(good.askU32(RequestControllerCount), 1u);
    }

    // A client that keeps asking and never reads its replies is cut off; the other still
    // gets its answers.
    void clientThatNeverReads()
    {
        OpenRgbTestClient good;
        connectClient(good);
        OpenRgbTestClient greedy;
        QVERIFY(greedy.connectTo(server->port()));
        QTRY_COMPARE(server->clientCount(), 2);
        // With a one-byte read buffer the client stops taking data off the socket, so the server's
        // replies back up on its side.
        greedy.socket.setReadBufferSize(1);
        const QByteArray ask = packet(0, RequestControllerData, u32Data(5));
        QByteArray burst;
        for (int i = 0; i < 200; ++i)
            burst += ask;
        // Up to 200 rounds of 200 requests each, ending early once the server drops the greedy
        // client. Each qWait lets the server run in this same event loop.
        for (int round = 0; round < 200 && server->clientCount() == 2; ++round) {
            greedy.sendRaw(burst);
            QTest::qWait(10);
        }
        QCOMPARE(server->clientCount(), 1);
        QCOMPARE(good.askU32(RequestControllerCount), 1u);
    }

    void atMostFewClients()
    {
        std::vector<std::unique_ptr<OpenRgbTestClient>> clients;
        for (int i = 0; i < OpenRgbServer::kMaxClients; ++i) {
            clients.push_back(std::make_unique<OpenRgbTestClient>());
            QVERIFY(clients.back()->connectTo(server->port()));
        }
        QTRY_COMPARE(server->clientCount(), OpenRgbServer::kMaxClients);
        OpenRgbTestClient extra;
        // At the limit, the extra connection is still accepted at the TCP level and then closed,
        // and the count does not change.
        QVERIFY(extra.connectTo(server->port()));
        QVERIFY(extra.closedByServer());
        QCOMPARE(server->clientCount(), OpenRgbServer::kMaxClients);
        QCOMPARE(clients.front()->askU32(RequestControllerCount), 1u);
        // Destroying a client closes its socket, and the server must free its place.
        clients.pop_back();
        QTRY_COMPARE(server->clientCount(), OpenRgbServer::kMaxClients - 1);
    }

    void deviceListUpdatedNotice()
    {
        OpenRgbTestClient versioned;
        connectClient(versioned);
        OpenRgbTestClient unversioned;
        QVERIFY(unversioned.connectTo(server->port()));
        QTRY_COMPARE(server->clientCount(), 2);
        // Only the client that negotiated a version receives the notice, and it has an empty body.
        server->notifyDeviceListUpdated();
        PacketHeader header;
        QByteArray data;
        QVERIFY(versioned.receive(header, data));
        QCOMPARE(header.packetId, quint32(DeviceListUpdated));
        QCOMPARE(header.dataSize, 0u);
        // A protocol-0 client does not know the notice and is not sent it.
        unversioned.send(0, RequestControllerCount);
        QVERIFY(unversioned.receive(header, data));
        QCOMPARE(header.packetId, quint32(RequestControllerCount));
    }

    void displayName_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "Home Assistant" << "Home Assistant";
        // The escape character and the newline are dropped and the printable rest is kept; the
        // long row is cut to kMaxNameLength characters.
        QTest::newRow("control characters") << QString("a\x1b[31mb\nc") << "a[31mbc";
        QTest::newRow("long") << QString(200, 'x') << QString(OpenRgbSession::kMaxNameLength, 'x');
    }

    void displayName()
    {
        QFETCH(QString, sent);
        QTEST(OpenRgbSession::displayName(sent), "shown");
    }
};

ZQA_TEST_CLASS(TestOpenRgbServer)
#include "testopenrgbserver.moc"
