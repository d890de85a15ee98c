// The controller description, read back field by field as a client of each protocol version
// reads it, and the lighting that mode and colour packets ask for.

#include "openrgb/openrgbcontroller.h"
#include "openrgb/openrgbwire.h"
#include "fakelightingtarget.h"
#include "zqa_test.h"

#include <QtTest>

using namespace openrgb;

namespace {

// Only the fields the tests check; readMode reads past the others without keeping them.
struct ReadMode {
    QString name;
    quint32 flags = 0;
    quint32 speed = 0;
    quint32 brightness = 0;
    quint32 colorMode = 0;
    QVector<Color> colors;
};

// Reads a mode as the protocol lays it out for this version.
ReadMode readMode(Reader& in, quint32 protocol)
{
    ReadMode mode;
    mode.name = in.string();
    in.i32();
    mode.flags = in.u32();
    in.u32();
    in.u32();
    // Protocol 3 adds two fields here and a brightness after the speed; reading them for an older
    // version would shift every later field.
    if (protocol >= 3) {
        in.u32();
        in.u32();
    }
    in.u32();
    in.u32();
    mode.speed = in.u32();
    if (protocol >= 3)
        mode.brightness = in.u32();
    in.u32();
    mode.colorMode = in.u32();
    // The colour count is a u16, so a mode carries at most 65535 colours.
    const int count = in.u16();
    for (int i = 0; i < count; ++i)
        mode.colors.append(in.color());
    return mode;
}

// An UpdateMode packet's data as a client sends it.
QByteArray modePacket(qint32 index, quint32 protocol, quint32 speed, quint32 brightness,
                      quint32 colorMode, QVector<Color> colors)
{
    Writer out;
    // The mode index comes before the mode itself, which is laid out as readMode reads it.
    out.i32(index);
    out.string(QStringLiteral("any"));
    out.i32(0);
    out.u32(0);
    out.u32(1);
    out.u32(5);
    // Written only from protocol 3, mirroring readMode, so a v2 packet has no brightness for the
    // controller to read.
    if (protocol >= 3) {
        out.u32(0);
        out.u32(100);
    }
    out.u32(1);
    out.u32(1);
    out.u32(speed);
    if (protocol >= 3)
        out.u32(brightness);
    out.u32(0);
    out.u32(colorMode);
    out.u16(quint16(colors.size()));
    for (const Color& c : colors)
        out.color(c);
    return out.sizedBlock();
}

} // namespace

class TestOpenRgbController : public QObject {
    Q_OBJECT
private slots:
    void descriptionReadsWhole_data()
    {
        QTest::addColumn<quint32>("protocol");
        // One row per version from 0 through kNewestProtocol inclusive.
        for (quint32 v = 0; v <= kNewestProtocol; ++v)
            QTest::addRow("v%u", v) << v;
    }

    // Every field a client of that version reads is there, and nothing is left over: a
    // mismatch of one byte would shift everything after it.
    void descriptionReadsWhole()
    {
        QFETCH(quint32, protocol);
        FakeLightingTarget target;
        ExternalKeyboard keyboard = target.list.first();
        // Values unlike the defaults, so the test sees they come from this keyboard: speed 4,
        // brightness 55, red 0x12.
        keyboard.lighting.effect = KeyboardLighting::Breathing;
        keyboard.lighting.speed = 4;
        keyboard.lighting.brightness = 55;
        keyboard.lighting.red = 0x12;
        const QByteArray data = Controller::description(keyboard, protocol);
        Reader in(data);
        // The leading size counts the whole description, itself included.
        QCOMPARE(in.u32(), quint32(data.size()));
        QCOMPARE(in.i32(), 5); // keyboard
        QCOMPARE(in.string(), QStringLiteral("ZQA300"));
        // The vendor string is there only from protocol 1.
        if (protocol >= 1)
            QCOMPARE(in.string(), QStringLiteral("ZQA"));
        QCOMPARE(in.string(), QStringLiteral("ZQA300 gaming keyboard"));
        QCOMPARE(in.string(), QStringLiteral("1.02"));
        QCOMPARE(in.string(), QStringLiteral("SN0001"));
        QCOMPARE(in.string(), QStringLiteral("/dev/hidraw0"));
        QCOMPARE(in.u16(), quint16(6));
        // The active mode is 1, the position of Breathing in the six names read below.
        QCOMPARE(in.i32(), 1); // Breathing
        QStringList names;
        ReadMode breathing;
        for (int i = 0; i < 6; ++i) {
            const ReadMode mode = readMode(in, protocol);
            names << mode.name;
            if (i == 1)
                breathing = mode;
        }
        QCOMPARE(names, QStringList({"Static", "Breathing", "Wave", "Reactive", "Spectrum Cycle", "Off"}));
        QCOMPARE(breathing.speed, 4u);
        // Below protocol 3 readMode leaves brightness at 0 because the field is not sent.
        QCOMPARE(breathing.brightness, protocol >= 3 ? 55u : 0u);
        QCOMPARE(breathing.colors.size(), 1);
        QCOMPARE(breathing.colors.first().red, quint8(0x12));
        QCOMPARE(in.u16(), quint16(1)); // zones
        QCOMPARE(in.string(), QStringLiteral("Keyboard"));
        in.i32();
        in.u32();
        in.u32();
        QCOMPARE(in.u32(), 1u);
        QCOMPARE(in.u16(), quint16(0));
        // Later versions add fields here, so a description of one version cannot be read as
        // another.
        if (protocol >= 4)
            QCOMPARE(in.u16(), quint16(0));
        if (protocol >= 5)
            in.u32();
        QCOMPARE(in.u16(), quint16(1)); // LEDs
        in.string();
        in.u32();
        QCOMPARE(in.u16(), quint16(1)); // colours
        // The single LED's colour carries the keyboard's red, 0x12.
        QCOMPARE(in.color().red, quint8(0x12));
        if (protocol >= 5) {
            QCOMPARE(in.u16(), quint16(0));
            in.u32();
        }
        // ok() shows no read ran past the end, and remaining() of 0 that no byte was left over.
        QVERIFY(in.ok());
        QCOMPARE(in.remaining(), 0);
    }

    void modeUpdate_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<quint32>("protocol");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("effect");
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("brightness");
        QTest::addColumn<int>("red");
        const Color red{255, 0, 0};
        // Start: wave, speed 3, brightness 80, colour d2302c.
        QTest::newRow("static red v3") << modePacket(0, 3, 0, 60, 2, {red}) << 3u << true << 1 << 3 << 60 << 255;
        QTest::newRow("breathing v5") << modePacket(1, 5, 5, 100, 2, {red}) << 5u << true << 2 << 5 << 100 << 255;
        // A v2 packet carries no brightness, so the starting 80 stays while speed 2 is taken.
        QTest::newRow("brightness absent before v3") << modePacket(1, 2, 2, 0, 2, {red}) << 2u << true << 2 << 2 << 80 << 255;
        // Index 2 gives effect 3; the red sent is ignored and red stays 0xd2.
        QTest::newRow("wave keeps colour") << modePacket(2, 3, 1, 10, 2, {red}) << 3u << true << 3 << 1 << 10 << 0xd2;
        QTest::newRow("per-LED colour mode keeps colour") << modePacket(0, 3, 0, 50, 1, {red}) << 3u << true << 1 << 3 << 50 << 0xd2;
        // Index 5 gives effect 0; speed and brightness keep their starting 3 and 80.
        QTest::newRow("off") << modePacket(5, 3, 0, 0, 0, {}) << 3u << true << 0 << 3 << 80 << 0xd2;
        // Speed 99 comes out 5 and brightness 1000 comes out 100.
        QTest::newRow("too fast, too bright: clamped") << modePacket(3, 3, 99, 1000, 2, {red}) << 3u << true << 4 << 5 << 100 << 255;
        // With speed 0 breathing gets speed 1, while the static row above, also sent speed 0,
        // keeps the starting 3.
        QTest::newRow("speed 0 becomes slowest") << modePacket(1, 3, 0, 50, 2, {}) << 3u << true << 2 << 1 << 50 << 0xd2;
        // Six modes are described, so index 6 and below it -1 are both refused.
        QTest::newRow("unknown mode") << modePacket(6, 3, 1, 1, 0, {}) << 3u << false << 0 << 0 << 0 << 0;
        QTest::newRow("negative mode") << modePacket(-1, 3, 1, 1, 0, {}) << 3u << false << 0 << 0 << 0 << 0;
        QTest::newRow("cut short") << modePacket(1, 3, 1, 1, 2, {red}).left(30) << 3u << false << 0 << 0 << 0 << 0;
        // Dropping the last four bytes leaves a declared count of one colour that the data no
        // longer holds.
        QTest::newRow("colour count beyond data") << modePacket(1, 3, 1, 1, 2, {red}).left(modePacket(1, 3, 1, 1, 2, {red}).size() - 4) << 3u << false << 0 << 0 << 0 << 0;
        QTest::newRow("empty") << QByteArray() << 3u << false << 0 << 0 << 0 << 0;
    }

    void modeUpdate()
    {
        QFETCH(QByteArray, data);
        QFETCH(quint32, protocol);
        QFETCH(bool, taken);
        // Each row starts from a default KeyboardLighting, the start named above the rows.
        const std::optional<KeyboardLighting> result = Controller::modeUpdate(data, protocol, KeyboardLighting());
        QCOMPARE(result.has_value(), taken);
        if (!taken)
            return;
        QTEST(result->effect, "effect");
        QTEST(result->speed, "speed");
        QTEST(result->brightness, "brightness");
        QTEST(int(result->red), "red");
    }

    void ledUpdate_data()
    {
        QTest::addColumn<quint32>("packetId");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("taken");
        Writer leds;
        // Count 1 and one blue colour; UpdateLeds data is wrapped by sizedBlock like the zone
        // packets.
        leds.u16(1);
        leds.color({0, 0, 255});
        Writer zone;
        zone.u32(0);
        // Zone 0 with two colours; only the first, blue, is checked.
        zone.u16(2);
        zone.color({0, 0, 255});
        zone.color({1, 1, 1});
        Writer otherZone;
        // Zone 1 is refused because the description has only one zone.
        otherZone.u32(1);
        otherZone.u16(1);
        otherZone.color({0, 0, 255});
        Writer single;
        // A single-LED update is an LED index and a colour, sent with bytes() and no sizedBlock.
        single.i32(0);
        single.color({0, 0, 255});
        Writer otherLed;
        // LED 3 is refused because the description has only one LED.
        otherLed.i32(3);
        otherLed.color({0, 0, 255});
        Writer none;
        none.u16(0);
        Writer lying;
        // A count of 500 with one colour still counts as taken because the first colour is there.
        lying.u16(500);
        lying.color({0, 0, 255});
        QTest::newRow("all LEDs") << quint32(UpdateLeds) << leds.sizedBlock() << true;
        QTest::newRow("zone 0") << quint32(UpdateZoneLeds) << zone.sizedBlock() << true;
        QTest::newRow("zone 1") << quint32(UpdateZoneLeds) << otherZone.sizedBlock() << false;
        QTest::newRow("LED 0") << quint32(UpdateSingleLed) << single.bytes() << true;
        QTest::newRow("LED 3") << quint32(UpdateSingleLed) << otherLed.bytes() << false;
        QTest::newRow("no colour") << quint32(UpdateLeds) << none.sizedBlock() << false;
        QTest::newRow("count larger than data, first colour there") << quint32(UpdateLeds) << lying.sizedBlock() << true;
        // Seven bytes of the sized block are too few to hold the one colour.
        QTest::newRow("cut short") << quint32(UpdateLeds) << leds.sizedBlock().left(7) << false;
    }

    void ledUpdate()
    {
        QFETCH(quint32, packetId);
        QFETCH(QByteArray, data);
        QFETCH(bool, taken);
        const std::optional<KeyboardLighting> result = Controller::ledUpdate(packetId, data, KeyboardLighting());
        QCOMPARE(result.has_value(), taken);
        if (taken) {
            // The blue comes from the packet while the effect stays the starting Wave: colour
            // updates leave the effect as it was.
            QCOMPARE(int(result->blue), 255);
            QCOMPARE(result->effect, int(KeyboardLighting::Wave));
        }
    }

    void lightingBlock_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QByteArray>("written");
        // A block already in range is written back byte for byte.
        QTest::newRow("as is") << QByteArray::fromHex("0250031020300000") << QByteArray::fromHex("0250031020300000");
        QTest::newRow("out of range") << QByteArray::fromHex("09ff000102030000") << QByteArray::fromHex("0364010102030000");
        // A one-byte block still comes back as a full eight-byte block.
        QTest::newRow("short") << QByteArray::fromHex("01") << QByteArray::fromHex("035003d2302c0000");
    }

    // What the keyboard gets is always in its ranges, whatever was read or asked for.
    void lightingBlock()
    {
        QFETCH(QByteArray, block);
        QFETCH(QByteArray, written);
        // Reading a block and writing it back shows what the keyboard would receive.
        QCOMPARE(KeyboardLighting::fromBlock(block).toBlock().toHex(), written.toHex());
    }
};

ZQA_TEST_CLASS(TestOpenRgbController)
#include "testopenrgbcontroller.moc"
