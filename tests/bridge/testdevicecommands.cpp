// The device commands through the bridge over the simulated keyboard: what each command
// answers, and what the keyboard holds afterwards, read from the simulator's state folder
// rather than through the commands themselves.

#include "devicecommandbridge.h"
#include "simulatorfixture.h"
#include "zqa_test.h"

#include "device/devices_handler.h"

#include <QtTest>

#include <memory>

namespace {

// Requests built by ask() name this keyboard by default. A row that sets its own HardwareID, such
// as HW-9, overrides it because request members win over the defaults.
const QString hardwareId = QStringLiteral("HW-1");
// The plugged device's name, the folder holding its state under devices/, and the text that picks
// its line out of the simulator's listing.
const QString keyboard = QStringLiteral("ZQA300");

// Bytes the keyboard holds at 0x8000 before every test.
constexpr int takenAddress = 0x8000;
// Most rows touch at most three bytes here. The fourth, 0xcd, shows, when four bytes are compared,
// that nothing past PARAMSIZE changed.
const QByteArray takenBytes = QByteArray::fromHex("01ab00cd");

// Only ZQA300 and ZQA301 are plugged, so the ZQA999 record never shows in an answer. The expected
// getDevicesList answer takes ZQA300's product fields from the second info record, not from the
// first one with productType "wrong". ZQA301 has no record and gets empty fields.
const QString configuredConf = QStringLiteral(
    "<root><client language=\"en\"/>"
    "<conf deviceId=\"ZQA300\"><info name=\"other\" productType=\"wrong\"/>"
    "<info name=\"产品信息\" productType=\"keyboard\" productName=\"ZQA300 Pro\" "
    "productCN=\"键盘\" description=\"wired\" device=\"kb\"/></conf>"
    "<conf deviceId=\"ZQA999\"><info name=\"产品信息\" productName=\"unrelated\"/></conf>"
    "</root>");

// Joins count "0x00" items with commas and no trailing comma. zeros(3) is "0x00,0x00,0x00" and
// zeros(0) is empty, matching how the commands list bytes.
QString zeros(int count)
{
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << QStringLiteral("0x00");
    return items.join(QLatin1Char(','));
}

} // namespace

class TestDeviceCommands : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void getDevicesList_data();
    void getDevicesList();
    void readByAddr_data();
    void readByAddr();
    void writeByAddr_data();
    void writeByAddr();
    void readDevicesProp_data();
    void readDevicesProp();
    void writeDevicesProp_data();
    void writeDevicesProp();
    void notifyDevice_data();
    void notifyDevice();
    void isPropEmpty_data();
    void isPropEmpty();
    void cleanMacroByAddr_data();
    void cleanMacroByAddr();
    void writeMacroByAddr_data();
    void writeMacroByAddr();

private:
    // Wraps the members in a request for HW-1, so rows give only the fields of their command.
    QString ask(const QString& funcname, const QString& members) const
    {
        return bridge->ask(DeviceCommandBridge::request(funcname, hardwareId, members));
    }
    QString keyboardFile(const QString& name) const
    {
        return simulator->stateDir() + QStringLiteral("/devices/") + keyboard + QLatin1Char('/')
               + name;
    }
    bool seedFile(const QString& name, const QByteArray& bytes, int offset = 0) const;
    QByteArray memoryAt(int address, int count) const;

    std::unique_ptr<SimulatorFixture> simulator;
    std::unique_ptr<devices_handler> handler;
    std::unique_ptr<DeviceCommandBridge> bridge;
};

void TestDeviceCommands::init()
{
    // Two keyboards: the configured ZQA300 and a second one without a configuration record.
    simulator = std::make_unique<SimulatorFixture>();
    QVERIFY(simulator->isReady());
    // ZQA300 is plugged without SN, Version or MASK. The getDevicesList row expects SN00000001,
    // 1.0.0 and 0 for it, filled in by the simulator.
    QVERIFY(simulator->ctl({QStringLiteral("plug"), keyboard, QStringLiteral("HardwareID=HW-1"),
                            QStringLiteral("DevicePath=PATH-1")}));
    // The second keyboard gives every field itself, and its DeviceID ZQA301 has no conf record.
    QVERIFY(simulator->ctl({QStringLiteral("plug"), QStringLiteral("second"),
                            QStringLiteral("DeviceID=ZQA301"), QStringLiteral("HardwareID=HW-2"),
                            QStringLiteral("DevicePath=PATH-2"), QStringLiteral("SN=X42"),
                            QStringLiteral("Version=2.0"), QStringLiteral("MASK=1")}));
    // The keyboard reads its stored memory and properties when the library loads.
    QVERIFY(seedFile(QStringLiteral("memory.bin"), QByteArray(64 * 1024, '\0')));
    // Written after the 64 KiB of zeros, so it patches the zero-filled file instead of being
    // overwritten by it.
    QVERIFY(seedFile(QStringLiteral("memory.bin"), takenBytes, takenAddress));
    // QFile does not create missing folders, so props must exist before a property file is seeded
    // into it.
    QVERIFY(QDir().mkpath(keyboardFile(QStringLiteral("props"))));
    // Property 7 holds three bytes; readDevicesProp asking for four expects the fourth as 0x00.
    QVERIFY(seedFile(QStringLiteral("props/7.bin"), QByteArray::fromHex("0a0b0c")));
    // Created only after every file is seeded, since the keyboard reads them when the library
    // loads.
    handler = std::make_unique<devices_handler>(simulator->libraryPath());
    QVERIFY(handler->isLoaded());
    // The bridge keeps the handler's raw pointer, which is why cleanup releases the bridge first.
    bridge = std::make_unique<DeviceCommandBridge>(handler.get(), configuredConf);
}

void TestDeviceCommands::cleanup()
{
    // Released in reverse order of creation: the bridge, then the handler it points at, then the
    // simulator the handler's library runs against.
    bridge.reset();
    handler.reset();
    simulator.reset();
}

bool TestDeviceCommands::seedFile(const QString& name, const QByteArray& bytes, int offset) const
{
    QFile file(keyboardFile(name));
    // ReadWrite creates a missing file without truncating an existing one. A later call with an
    // offset therefore overwrites only its own bytes.
    return file.open(QIODevice::ReadWrite) && file.seek(offset)
           && file.write(bytes) == bytes.size();
}

QByteArray TestDeviceCommands::memoryAt(int address, int count) const
{
    QFile file(keyboardFile(QStringLiteral("memory.bin")));
    // Returns an empty array when the file cannot be opened or the seek fails, and a read near the
    // end returns fewer bytes than asked. In the 64 KiB file, 0xFFFF is the last byte, so rows at
    // FFFF compare that single byte.
    if (!file.open(QIODevice::ReadOnly) || !file.seek(address))
        return QByteArray();
    return file.read(count);
}

void TestDeviceCommands::getDevicesList_data()
{
    QTest::addColumn<QString>("conf");
    QTest::addColumn<QString>("answer");
    // Members appear in alphabetical key order, and timestamp is empty for both devices.
    QTest::newRow("one device configured, one without a record")
        << configuredConf
        << QStringLiteral(
               R"(ok:[{"DeviceID":"ZQA300","DevicePath":"PATH-1","HardwareID":"HW-1","MASK":"0",)"
               R"("SN":"SN00000001","Version":"1.0.0","description":"wired","device":"kb",)"
               R"("productCN":"键盘","productName":"ZQA300 Pro","productType":"keyboard",)"
               R"("timestamp":""},)"
               R"({"DeviceID":"ZQA301","DevicePath":"PATH-2","HardwareID":"HW-2","MASK":"1",)"
               R"("SN":"X42","Version":"2.0","description":"","device":"","productCN":"",)"
               R"("productName":"","productType":"","timestamp":""}])");
    // A configuration that does not parse and an empty one fail with the same text.
    QTest::newRow("unparsable configuration")
        << QStringLiteral("<root><conf deviceId=\"ZQA300\"></root>")
        << QStringLiteral("failed:queryProfile load xml file failed!");
    QTest::newRow("no configuration file")
        << QString() << QStringLiteral("failed:queryProfile load xml file failed!");
}

void TestDeviceCommands::getDevicesList()
{
    QFETCH(QString, conf);
    QFETCH(QString, answer);
    // Replaces the configuration set in init for this row only, since init builds a new bridge for
    // every row.
    bridge->setConfText(conf);
    QCOMPARE(bridge->ask(QStringLiteral(R"({"funcname":"getDevicesList"})")), answer);
}

void TestDeviceCommands::readByAddr_data()
{
    QTest::addColumn<QString>("members");
    QTest::addColumn<QString>("answer");
    // The first three of the taken bytes at 0x8000.
    const QString taken = QStringLiteral("ok:0x01,0xab,0x00");
    QTest::newRow("three bytes") << R"("PARAMSIZE":3,"PARAMADDRESS":"0x8000")" << taken;
    // The address text is read as hexadecimal even without a prefix, so "8000", "0x8000" and
    // "0X8000" all name 0x8000.
    QTest::newRow("8000 is hexadecimal") << R"("PARAMSIZE":3,"PARAMADDRESS":"8000")" << taken;
    QTest::newRow("0X prefix") << R"("PARAMSIZE":3,"PARAMADDRESS":"0X8000")" << taken;
    // A JSON number address is read by its digits as hexadecimal too: 8000 means 0x8000, not
    // decimal 8000.
    QTest::newRow("JSON number address") << R"("PARAMSIZE":3,"PARAMADDRESS":8000)" << taken;
    // The size, unlike the address, is decimal, whether sent as a number or as text.
    QTest::newRow("size as decimal text") << R"("PARAMSIZE":"3","PARAMADDRESS":"8000")" << taken;
    QTest::newRow("PARAMSIZE 0") << R"("PARAMSIZE":0,"PARAMADDRESS":"8000")" << "ok:";
    // 2048 is the largest size accepted: four taken bytes followed by 2044 zeros make 2048 items.
    QTest::newRow("whole block")
        << R"("PARAMSIZE":2048,"PARAMADDRESS":"8000")"
        << QStringLiteral("ok:0x01,0xab,0x00,0xcd,") + zeros(2044);
    // A refused size still answers ok, with no bytes, instead of failing.
    QTest::newRow("size 2049 refused") << R"("PARAMSIZE":2049,"PARAMADDRESS":"8000")" << "ok:";
    QTest::newRow("negative size refused") << R"("PARAMSIZE":-1,"PARAMADDRESS":"8000")" << "ok:";
    // A device that is not plugged reads as PARAMSIZE zeros, not as a failure.
    QTest::newRow("unknown device reads zeros")
        << R"("HardwareID":"HW-9","PARAMSIZE":3,"PARAMADDRESS":"8000")" << "ok:" + zeros(3);
    // Two bytes at 0xFFFF would run past the end of the 64 KiB memory, yet the read answers zeros
    // instead of failing.
    QTest::newRow("past the device memory reads zeros")
        << R"("PARAMSIZE":2,"PARAMADDRESS":"FFFF")" << "ok:" + zeros(2);
}

void TestDeviceCommands::readByAddr()
{
    QFETCH(QString, members);
    QFETCH(QString, answer);
    QCOMPARE(ask(QStringLiteral("readByAddr"), members), answer);
}

void TestDeviceCommands::writeByAddr_data()
{
    QTest::addColumn<QString>("members");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("bytes"); // what the keyboard holds there afterwards
    const QString done = QStringLiteral("ok:writeByAddr success!");
    const QString failed = QStringLiteral("failed:writeByAddr failed!");
    // Every item is hexadecimal with or without 0x and in either case, so all three write 0x1a.
    // The fourth byte shows that nothing was written at 0x103.
    QTest::newRow("items 0x1a, 1a and 1A")
        << R"("PARAMSIZE":3,"PARAMADDRESS":"100","PARAMDATA":"0x1a,1a,1A")" << done << 0x100
        << QByteArray::fromHex("1a1a1a00");
    // Empty items count as 0: ",5," writes 00 05 00 over 01 ab 00 and leaves 0xcd.
    QTest::newRow("empty items write 0")
        << R"("PARAMSIZE":3,"PARAMADDRESS":"8000","PARAMDATA":",5,")" << done << takenAddress
        << QByteArray::fromHex("000500cd");
    // Only the low byte of an item is written, so 0x1FF becomes 0xff.
    QTest::newRow("1FF writes FF")
        << R"("PARAMSIZE":1,"PARAMADDRESS":"8000","PARAMDATA":"1FF")" << done << takenAddress
        << QByteArray::fromHex("ffab00cd");
    // Missing items are written as 0, so "9" with size 3 gives 09 00 00.
    QTest::newRow("fewer items than PARAMSIZE pad with 0")
        << R"("PARAMSIZE":3,"PARAMADDRESS":"0x8000","PARAMDATA":"9")" << done << takenAddress
        << QByteArray::fromHex("090000cd");
    // Items past PARAMSIZE are dropped; 3 and 4 never reach the memory.
    QTest::newRow("items beyond PARAMSIZE ignored")
        << R"("PARAMSIZE":2,"PARAMADDRESS":"8000","PARAMDATA":"1,2,3,4")" << done << takenAddress
        << QByteArray::fromHex("010200cd");
    // Failing rows also check that the taken bytes are unchanged.
    QTest::newRow("unknown device")
        << R"("HardwareID":"HW-9","PARAMSIZE":1,"PARAMADDRESS":"8000","PARAMDATA":"5")" << failed
        << takenAddress << takenBytes;
    // A write that would pass the end fails as a whole, leaving even the in-range byte at 0xFFFF
    // at zero.
    QTest::newRow("past the device memory")
        << R"("PARAMSIZE":2,"PARAMADDRESS":"FFFF","PARAMDATA":"5,5")" << failed << 0xFFFF
        << QByteArray(1, '\0');
    // Refused sizes fail without touching memory, 2049 and -1 alike.
    QTest::newRow("size 2049 refused")
        << R"("PARAMSIZE":2049,"PARAMADDRESS":"8000","PARAMDATA":"5")" << failed << takenAddress
        << takenBytes;
    QTest::newRow("negative size refused")
        << R"("PARAMSIZE":-1,"PARAMADDRESS":"8000","PARAMDATA":"5")" << failed << takenAddress
        << takenBytes;
}

void TestDeviceCommands::writeByAddr()
{
    QFETCH(QString, members);
    QFETCH(QString, answer);
    QFETCH(int, address);
    QFETCH(QByteArray, bytes);
    QCOMPARE(ask(QStringLiteral("writeByAddr"), members), answer);
    // Memory is read from memory.bin itself rather than through readByAddr, so a wrong read
    // command cannot hide a wrong write.
    QCOMPARE(memoryAt(address, bytes.size()).toHex(), bytes.toHex());
}

void TestDeviceCommands::readDevicesProp_data()
{
    QTest::addColumn<QString>("members");
    QTest::addColumn<QString>("answer");
    QTest::newRow("stored property") << R"("PARAMSIZE":4,"PARAMID":7)" << "ok:0x0a,0x0b,0x0c,0x00";
    QTest::newRow("id as decimal text") << R"("PARAMSIZE":2,"PARAMID":"7")" << "ok:0x0a,0x0b";
    // A property with no stored file reads as zeros.
    QTest::newRow("property never written") << R"("PARAMSIZE":2,"PARAMID":8)" << "ok:" + zeros(2);
    QTest::newRow("unknown device reads zeros")
        << R"("HardwareID":"HW-9","PARAMSIZE":2,"PARAMID":7)" << "ok:" + zeros(2);
    QTest::newRow("PARAMSIZE 0") << R"("PARAMSIZE":0,"PARAMID":7)" << "ok:";
    // As with readByAddr, a refused size answers ok with no bytes.
    QTest::newRow("size 2049 refused") << R"("PARAMSIZE":2049,"PARAMID":7)" << "ok:";
}

void TestDeviceCommands::readDevicesProp()
{
    QFETCH(QString, members);
    QFETCH(QString, answer);
    QCOMPARE(ask(QStringLiteral("readDevicesProp"), members), answer);
}

void TestDeviceCommands::writeDevicesProp_data()
{
    QTest::addColumn<QString>("members");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QByteArray>("stored"); // property 9 afterwards; empty: never written
    const QString failed = QStringLiteral("failed:writeDevicesProp failed!");
    // Every item is hexadecimal whatever its prefix: "20" stores 0x20 and "0X40" stores 0x40.
    QTest::newRow("written")
        << R"("PARAMSIZE":4,"PARAMID":9,"PARAMDATA":"0x10,20,3,0X40")"
        << "ok:writeDevicesProp success!" << QByteArray::fromHex("10200340");
    // On failure no props/9.bin is expected at all.
    QTest::newRow("unknown device")
        << R"("HardwareID":"HW-9","PARAMSIZE":1,"PARAMID":9,"PARAMDATA":"1")" << failed
        << QByteArray();
    QTest::newRow("size 2049 refused")
        << R"("PARAMSIZE":2049,"PARAMID":9,"PARAMDATA":"1")" << failed << QByteArray();
}

void TestDeviceCommands::writeDevicesProp()
{
    QFETCH(QString, members);
    QFETCH(QString, answer);
    QFETCH(QByteArray, stored);
    QCOMPARE(ask(QStringLiteral("writeDevicesProp"), members), answer);
    QFile property(keyboardFile(QStringLiteral("props/9.bin")));
    // A missing file reads as an empty array, matching the empty expected value of failing rows.
    QCOMPARE(property.open(QIODevice::ReadOnly) ? property.readAll().toHex() : QByteArray(),
             stored.toHex());
}

void TestDeviceCommands::notifyDevice_data()
{
    QTest::addColumn<QString>("members");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("received"); // the keyboard's last notification, "-" for none
    // Both rows fit a value whose high byte is NotifyData and whose low byte is the low byte of
    // NotifyType. 258 is 0x0102, so type 258 with data 1 gives 0x0102, and type 3 with data 4
    // gives 0x0403.
    QTest::newRow("258 and 1 send 0x0102")
        << R"("NotifyType":258,"NotifyData":1)" << "ok:notifyDevice success!" << "0x0102";
    QTest::newRow("decimal texts") << R"("NotifyType":"3","NotifyData":"4")"
                                   << "ok:notifyDevice success!" << "0x0403";
    // With no matching device, the keyboard's last notification stays "-".
    QTest::newRow("unknown device") << R"("HardwareID":"HW-9","NotifyType":1,"NotifyData":1)"
                                    << "failed:notifyDevice failed!" << "-";
}

void TestDeviceCommands::notifyDevice()
{
    QFETCH(QString, members);
    QFETCH(QString, answer);
    QFETCH(QString, received);
    QCOMPARE(ask(QStringLiteral("notifyDevice"), members), answer);
    QString listing;
    // The listing has one line per device. The filter keeps the line holding the keyboard's name
    // followed by a tab, and that line's last tab-separated field is the last notification.
    QVERIFY(simulator->ctl({QStringLiteral("list")}, &listing));
    const QStringList lines = listing.split(QLatin1Char('\n')).filter(keyboard + QLatin1Char('\t'));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().section(QLatin1Char('\t'), -1), received);
}

void TestDeviceCommands::isPropEmpty_data()
{
    QTest::addColumn<QString>("members");
    QTest::addColumn<QString>("answer");
    // The answer is true only when all PARAMSIZE bytes read as zero; 0x9000 lies in the
    // zero-filled part.
    QTest::newRow("free area") << R"("PARAMSIZE":16,"PARAMADDRESS":"9000")" << "ok:true";
    QTest::newRow("taken area") << R"("PARAMSIZE":3,"PARAMADDRESS":"8000")" << "ok:false";
    // 0x7FFE with size 2 covers 0x7FFE and 0x7FFF and stops just before the taken byte at 0x8000.
    QTest::newRow("free bytes right before a taken one")
        << R"("PARAMSIZE":2,"PARAMADDRESS":"7FFE")" << "ok:true";
    // With no bytes to check, the area counts as free even at the taken address.
    QTest::newRow("PARAMSIZE 0") << R"("PARAMSIZE":0,"PARAMADDRESS":"8000")" << "ok:true";
    // An unplugged device reads zeros, so its area counts as free.
    QTest::newRow("unknown device reads zeros")
        << R"("HardwareID":"HW-9","PARAMSIZE":3,"PARAMADDRESS":"8000")" << "ok:true";
    // A refused size counts as not free, even over zeros.
    QTest::newRow("size 2049 refused is not free")
        << R"("PARAMSIZE":2049,"PARAMADDRESS":"9000")" << "ok:false";
}

void TestDeviceCommands::isPropEmpty()
{
    QFETCH(QString, members);
    QFETCH(QString, answer);
    QCOMPARE(ask(QStringLiteral("isPropEmpty"), members), answer);
}

void TestDeviceCommands::cleanMacroByAddr_data()
{
    QTest::addColumn<QString>("members");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QByteArray>("bytes"); // at 0x8000 afterwards
    const QString failed = QStringLiteral("failed:cleanMacroByAddr failed!");
    // Zeros go over PARAMSIZE bytes only: 01 ab become 00 00, the third byte was already 0, and
    // 0xcd stays.
    QTest::newRow("clears PARAMSIZE bytes")
        << R"("PARAMSIZE":2,"PARAMADDRESS":"8000")" << "ok:cleanMacroByAddr success!"
        << QByteArray::fromHex("000000cd");
    QTest::newRow("unknown device")
        << R"("HardwareID":"HW-9","PARAMSIZE":2,"PARAMADDRESS":"8000")" << failed << takenBytes;
    QTest::newRow("size 2049 refused")
        << R"("PARAMSIZE":2049,"PARAMADDRESS":"8000")" << failed << takenBytes;
}

void TestDeviceCommands::cleanMacroByAddr()
{
    QFETCH(QString, members);
    QFETCH(QString, answer);
    QFETCH(QByteArray, bytes);
    QCOMPARE(ask(QStringLiteral("cleanMacroByAddr"), members), answer);
    // All rows compare from 0x8000; failing rows expect the taken bytes unchanged.
    QCOMPARE(memoryAt(takenAddress, bytes.size()).toHex(), bytes.toHex());
}

void TestDeviceCommands::writeMacroByAddr_data()
{
    QTest::addColumn<QString>("members");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("bytes"); // what the keyboard holds there afterwards
    const QString failed = QStringLiteral("failed:writeMacroByAddr failed!");
    // On a free place the items are written and the answer is "true"; the fourth byte shows
    // nothing past PARAMSIZE.
    QTest::newRow("free area")
        << R"("PARAMSIZE":3,"PARAMADDRESS":"9000","PARAMDATA":"1,2,3")" << "ok:true" << 0x9000
        << QByteArray::fromHex("01020300");
    // Two bytes at 0x7FFE are free, so the write goes ahead, and the taken bytes at 0x8000 stay 01
    // ab.
    QTest::newRow("free right before a taken byte")
        << R"("PARAMSIZE":2,"PARAMADDRESS":"7ffe","PARAMDATA":"5,6")" << "ok:true" << 0x7FFE
        << QByteArray::fromHex("050601ab");
    // On a taken place nothing is written, and the answer is the address text exactly as sent,
    // prefix and case included.
    QTest::newRow("taken: the address as sent, 0X8000")
        << R"("PARAMSIZE":3,"PARAMADDRESS":"0X8000","PARAMDATA":"7,7,7")" << "ok:0X8000"
        << takenAddress << takenBytes;
    QTest::newRow("taken: the address as sent, 8000")
        << R"("PARAMSIZE":1,"PARAMADDRESS":"8000","PARAMDATA":"7")" << "ok:8000" << takenAddress
        << takenBytes;
    // An unplugged device reads as free, yet the write then fails and 0x9000 stays zero.
    QTest::newRow("unknown device")
        << R"("HardwareID":"HW-9","PARAMSIZE":1,"PARAMADDRESS":"9000","PARAMDATA":"7")" << failed
        << 0x9000 << QByteArray(1, '\0');
    // Past the end the command fails, leaving the byte at 0xFFFF zero.
    QTest::newRow("past the device memory")
        << R"("PARAMSIZE":2,"PARAMADDRESS":"FFFF","PARAMDATA":"7,7")" << failed << 0xFFFF
        << QByteArray(1, '\0');
    QTest::newRow("size 2049 refused")
        << R"("PARAMSIZE":2049,"PARAMADDRESS":"9000","PARAMDATA":"7")" << failed << 0x9000
        << QByteArray(1, '\0');
}

void TestDeviceCommands::writeMacroByAddr()
{
    QFETCH(QString, members);
    QFETCH(QString, answer);
    QFETCH(int, address);
    QFETCH(QByteArray, bytes);
    QCOMPARE(ask(QStringLiteral("writeMacroByAddr"), members), answer);
    QCOMPARE(memoryAt(address, bytes.size()).toHex(), bytes.toHex());
}

ZQA_TEST_CLASS(TestDeviceCommands)
#include "testdevicecommands.moc"
