// devices_handler over the simulated keyboard: enumeration, memory, properties,
// notifications, and the library's callbacks arriving on the GUI thread in order.
#include "simulatorfixture.h"
#include "device/datablock.h"
#include "device/deviceentry.h"
#include "device/devices_handler.h"
#include "device/hextext.h"
#include "zqa_test.h"

#include <QtTest>

#include <memory>

namespace {

// Hardware id of the keyboard the simulator starts with, used by every call to the default device.
const QString defaultHardwareId = QStringLiteral("HID\\Vid_04d9&Pid_a0d1\\ZQA300");
// Upper bound for the QTRY macros, which spin the event loop until the callbacks have been
// delivered.
constexpr int waitMs = 15000;

} // namespace

class DevicesHandlerTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void enumeratesDefaultKeyboard();
    void writesAndReadsMemory_data();
    void writesAndReadsMemory();
    void refusesMemoryOutsideDevice();
    void writesAndReadsProperties();
    void notifySendsValue();
    void eventsArriveOnGuiThreadInOrder();
    void dataReportGoesOutAsText();
    void dataCallbackFollowsFirstDevice();
    void plugAndUnplugThroughCtl();

private:
    // Records the handler's signals as texts, in arrival order, each checked for the GUI thread.
    void recordSignals();

    // Created in init and released in cleanup, so each test starts from a fresh simulator and
    // handler; the handler is released before the simulator it was loaded from.
    std::unique_ptr<SimulatorFixture> simulator;
    std::unique_ptr<devices_handler> handler;
    QStringList signalLog;
    // Stays false once any signal arrives off the GUI thread.
    bool allOnGuiThread = true;
};

void DevicesHandlerTest::init()
{
    simulator = std::make_unique<SimulatorFixture>();
    QVERIFY(simulator->isReady());
    handler = std::make_unique<devices_handler>(simulator->libraryPath());
    QVERIFY(handler->isLoaded());
    signalLog.clear();
    allOnGuiThread = true;
    recordSignals();
}

void DevicesHandlerTest::cleanup()
{
    handler.reset();
    simulator.reset();
}

void DevicesHandlerTest::recordSignals()
{
    auto note = [this](const QString& text) {
        // With Qt::DirectConnection the lambda runs in the emitting thread, so this check shows
        // where the handler emitted. Passing requires the handler to move the library's callbacks
        // to the GUI thread itself.
        allOnGuiThread = allOnGuiThread && QThread::currentThread() == qApp->thread();
        signalLog << text;
    };
    connect(handler.get(), &devices_handler::refreshRequested, this,
            [note] { note(QStringLiteral("refresh")); }, Qt::DirectConnection);
    connect(handler.get(), &devices_handler::devicesChanged, this,
            [note](int value) { note(QStringLiteral("changed %1").arg(value, 0, 16)); },
            Qt::DirectConnection);
    connect(handler.get(), &devices_handler::deviceData, this,
            [note](const QString& text) { note(QStringLiteral("data ") + text); },
            Qt::DirectConnection);
}

void DevicesHandlerTest::enumeratesDefaultKeyboard()
{
    const QByteArray list = handler->enumerateDevices();
    QCOMPARE(list.size(), 42102);
    const QVector<DeviceEntry> entries = DeviceEntry::fromDeviceList(list);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].DeviceID, QStringLiteral("ZQA300"));
    QCOMPARE(entries[0].Version, QStringLiteral("1.0.0"));
    QCOMPARE(entries[0].SN, QStringLiteral("SN00000001"));
    QCOMPARE(entries[0].MASK, QStringLiteral("0"));
    QCOMPARE(entries[0].HardwareID, defaultHardwareId);
    // Only this prefix of the path is fixed; the rest is not checked.
    QVERIFY(entries[0].DevicePath.startsWith(QStringLiteral("\\\\?\\hid#vid_04d9&pid_a0d1#zqa300#")));
}

void DevicesHandlerTest::writesAndReadsMemory_data()
{
    QTest::addColumn<QString>("writeAddress");
    QTest::addColumn<QString>("readAddress");
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("expected");
    // Addresses go through HexText::toAddress, which reads hex with or without the 0x prefix, so
    // "8000" and "0x8000" are the same place; byte items take either case and an optional prefix.
    QTest::newRow("8000 and 0x8000 are one place")
        << "8000" << "0x8000" << "01,AB,0" << 3 << "0x01,0xab,0x00";
    QTest::newRow("items 0x1a 1a 1A") << "0" << "0" << "0x1a,1a,1A" << 3 << "0x1a,0x1a,0x1a";
    // Two bytes at 0xfffe end at 0xffff, the last byte that refusesMemoryOutsideDevice still
    // allows.
    QTest::newRow("last bytes of memory") << "fffe" << "FFFE" << "7,8" << 2 << "0x07,0x08";
    // A size of 0 must succeed and read back as empty text.
    QTest::newRow("PARAMSIZE 0") << "100" << "100" << "5" << 0 << "";
}

void DevicesHandlerTest::writesAndReadsMemory()
{
    QFETCH(QString, writeAddress);
    QFETCH(QString, readAddress);
    QFETCH(QString, data);
    QFETCH(int, size);
    QFETCH(QString, expected);
    DataBlock written;
    QVERIFY(written.fillFromByteList(data, size));
    QVERIFY(handler->write(defaultHardwareId, written, size, HexText::toAddress(writeAddress)));
    DataBlock read;
    handler->read(read, defaultHardwareId, size, HexText::toAddress(readAddress));
    QCOMPARE(read.byteListText(size), expected);
}

void DevicesHandlerTest::refusesMemoryOutsideDevice()
{
    DataBlock block;
    block.data()[0] = 1;
    // Two bytes at 0xFFFF would touch 0x10000. The writes that follow use a negative address, an
    // unknown id and a size one past the block, and all must fail.
    QVERIFY(!handler->write(defaultHardwareId, block, 2, 0xFFFF)); // one byte past the end
    QVERIFY(!handler->write(defaultHardwareId, block, 1, -1));
    QVERIFY(!handler->write(QStringLiteral("HID\\no such keyboard"), block, 1, 0));
    QVERIFY(!handler->write(defaultHardwareId, block, DataBlock::Size + 1, 0));
    DataBlock read;
    handler->read(read, QStringLiteral("HID\\no such keyboard"), 4, 0);
    // A read from an unknown device leaves the block zeroed.
    QVERIFY(read.isAllZero());
}

void DevicesHandlerTest::writesAndReadsProperties()
{
    DataBlock written;
    QVERIFY(written.fillFromByteList(QStringLiteral("0x10,0x20,0x30,0x40"), 4));
    QVERIFY(handler->writeProp(defaultHardwareId, written, 4, 7));
    DataBlock read;
    handler->readProp(read, defaultHardwareId, 4, 7);
    QCOMPARE(read.byteListText(4), QStringLiteral("0x10,0x20,0x30,0x40"));
    DataBlock other;
    // Property 8 was never written, so properties are kept apart by their index.
    handler->readProp(other, defaultHardwareId, 4, 8);
    QVERIFY(other.isAllZero());
}

void DevicesHandlerTest::notifySendsValue()
{
    QVERIFY(handler->notify(defaultHardwareId, 258, 1));
    QString listing;
    QVERIFY(simulator->ctl({QStringLiteral("list")}, &listing));
    // The last line of the simulator's listing must end in the value sent: 258 and 1 give 0x0102.
    QVERIFY2(listing.trimmed().endsWith(QStringLiteral("\t0x0102")), qPrintable(listing));
    QVERIFY(!handler->notify(QStringLiteral("HID\\no such keyboard"), 1, 1));
}

void DevicesHandlerTest::eventsArriveOnGuiThreadInOrder()
{
    handler->enumerateDevices(); // registers the data callback used as the end marker
    // Starting at 0x12345, six events are sent. "234a" is five above "2345", so the expected log
    // keeps the first and the sixth. Each of them is preceded by a refresh.
    QVERIFY(simulator->ctl({QStringLiteral("event"), QStringLiteral("0x12345"), QStringLiteral("6")}));
    QVERIFY(simulator->ctl({QStringLiteral("keydata"), QStringLiteral("ZQA300"), QStringLiteral("ff")}));
    // The data report is sent after the events; in-order delivery means that once it is logged,
    // every earlier event has been handled. A single byte ff is padded to an 8-byte report.
    QTRY_VERIFY_WITH_TIMEOUT(signalLog.contains(QStringLiteral("data ff00000000000000")), waitMs);
    // Six events: the first and the sixth take effect, with the low 16 bits of their value.
    const QStringList expected{QStringLiteral("refresh"), QStringLiteral("changed 2345"),
                               QStringLiteral("refresh"), QStringLiteral("changed 234a"),
                               QStringLiteral("data ff00000000000000")};
    QCOMPARE(signalLog, expected);
    QVERIFY(allOnGuiThread);
}

void DevicesHandlerTest::dataReportGoesOutAsText()
{
    handler->enumerateDevices();
    // The report comes out as lowercase hex with the spaces removed.
    QVERIFY(simulator->ctl({QStringLiteral("keydata"), QStringLiteral("ZQA300"),
                            QStringLiteral("01 02 0A FF 00 00 00 10")}));
    QTRY_COMPARE_WITH_TIMEOUT(signalLog, QStringList{QStringLiteral("data 01020aff00000010")},
                              waitMs);
    QVERIFY(allOnGuiThread);
}

void DevicesHandlerTest::dataCallbackFollowsFirstDevice()
{
    // "AAA" sorts before "ZQA300", so it becomes the first device of the list.
    QVERIFY(simulator->ctl({QStringLiteral("plug"), QStringLiteral("AAA")}));
    // The plug triggers a refresh; enumerating again registers the data callback on the new first
    // device.
    QTRY_VERIFY_WITH_TIMEOUT(signalLog.contains(QStringLiteral("refresh")), waitMs);
    QCOMPARE(DeviceEntry::fromDeviceList(handler->enumerateDevices()).first().DeviceID,
             QStringLiteral("AAA"));
    signalLog.clear();
    // ZQA300's report is sent first, so with in-order delivery it would appear before AAA's if it
    // were still forwarded; only AAA's report may show up.
    QVERIFY(simulator->ctl({QStringLiteral("keydata"), QStringLiteral("ZQA300"), QStringLiteral("02")}));
    QVERIFY(simulator->ctl({QStringLiteral("keydata"), QStringLiteral("AAA"), QStringLiteral("01")}));
    QTRY_VERIFY_WITH_TIMEOUT(!signalLog.isEmpty(), waitMs);
    QCOMPARE(signalLog, QStringList{QStringLiteral("data 0100000000000000")});
}

void DevicesHandlerTest::plugAndUnplugThroughCtl()
{
    // Each plug or unplug must add exactly one refreshRequested.
    QSignalSpy refreshes(handler.get(), &devices_handler::refreshRequested);
    // The keys after the plug name override DeviceID and SN. "second" sorts after "ZQA300" in byte
    // order, so the new keyboard is the second entry.
    QVERIFY(simulator->ctl({QStringLiteral("plug"), QStringLiteral("second"),
                            QStringLiteral("DeviceID=ZQA301"), QStringLiteral("SN=X42")}));
    QTRY_COMPARE_WITH_TIMEOUT(refreshes.count(), 1, waitMs);
    QVector<DeviceEntry> entries = DeviceEntry::fromDeviceList(handler->enumerateDevices());
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[1].DeviceID, QStringLiteral("ZQA301"));
    QCOMPARE(entries[1].SN, QStringLiteral("X42"));

    QVERIFY(simulator->ctl({QStringLiteral("unplug"), QStringLiteral("ZQA300")}));
    QTRY_COMPARE_WITH_TIMEOUT(refreshes.count(), 2, waitMs);
    entries = DeviceEntry::fromDeviceList(handler->enumerateDevices());
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].DeviceID, QStringLiteral("ZQA301"));
    // The unplugged default keyboard no longer accepts a notify.
    QVERIFY(!handler->notify(defaultHardwareId, 1, 1)); // unplugged keyboards do not answer

    QVERIFY(simulator->ctl({QStringLiteral("unplug"), QStringLiteral("second")}));
    QTRY_COMPARE_WITH_TIMEOUT(refreshes.count(), 3, waitMs);
    QCOMPARE(DeviceEntry::deviceCount(handler->enumerateDevices()), 0);
    // devsim-ctl reports failure when asked to unplug a name that was never plugged.
    QVERIFY(!simulator->ctl({QStringLiteral("unplug"), QStringLiteral("never-plugged")}));
}

ZQA_TEST_CLASS(DevicesHandlerTest)
#include "deviceshandlertest.moc"
