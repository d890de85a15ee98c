// The simulated keyboard's own behaviour that the firmware update and restarts rely on:
// update mode after a reset, the CRC-32 check of written firmware, state kept on disk.
#include "simulatorfixture.h"
#include "device/datablock.h"
#include "device/deviceentry.h"
#include "device/devices_handler.h"
#include "zqa_test.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <zlib.h>

#include <cstring>

namespace {

const QString hardwareId = QStringLiteral("HID\\Vid_04d9&Pid_a0d1\\ZQA300");
// Path under which a keyboard answers while in update mode.
const char16_t* const updatePath = libdc::UpdateModeDevicePath;
constexpr int waitMs = 15000;

const char16_t* wide(const QString& text)
{
    // The pointer reads QString's own UTF-16 buffer, so it is valid only while the string lives
    // unchanged; hardwareId is a namespace constant.
    return reinterpret_cast<const char16_t*>(text.utf16());
}

QByteArray firmwareImage(int length)
{
    QByteArray data(length, '\0');
    for (int i = 0; i < length; ++i)
        data[i] = char((i * 7 + 3) & 0xFF);
    return data;
}

uint32_t crcOf(const QByteArray& data)
{
    // crc32(0, Z_NULL, 0) is zlib's starting value, so this is plain CRC-32 over the whole image.
    return uint32_t(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.constData()),
                          uInt(data.size())));
}

// Writes the image in blocks of at most 2000 bytes, each in a zeroed 2048-byte block.
bool writeBlocks(const LibdcEntryPoints& library, const QByteArray& image)
{
    // For 4500 bytes the offsets are 0, 2000 and 4000 with lengths 2000, 2000 and 500; the loop
    // stops at the first non-zero result.
    for (int offset = 0; offset < image.size(); offset += libdc::RomBlockMaxLength) {
        DataBlock block;
        const int length = qMin(int(libdc::RomBlockMaxLength), image.size() - offset);
        std::memcpy(block.data(), image.constData() + offset, size_t(length));
        if (library.bornRom(updatePath, u"", libdc::ProductCode, block.data(), length, offset) != 0)
            return false;
    }
    return true;
}

// The threads of this process named "devsim", by id.
QStringList simulatorThreads()
{
    QStringList threads;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        // Reads each thread's comm file under Linux /proc; readAll includes the trailing newline,
        // which trimmed removes.
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "devsim")
            threads << tid;
    }
    return threads;
}

// How often a thread of this process was switched out, willingly or not.
qint64 contextSwitches(const QString& tid)
{
    QFile status(QStringLiteral("/proc/self/task/%1/status").arg(tid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    qint64 switches = 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // Both voluntary_ctxt_switches and nonvoluntary_ctxt_switches match, so their sum is
        // returned; an unreadable status gives -1.
        if (line.contains("ctxt_switches:"))
            switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return switches;
}

} // namespace

class DevsimTest : public QObject {
    Q_OBJECT
private slots:
    void firmwareUpdateThroughUpdateMode();
    void refusesFirmwareOutOfOrder();
    void stateSurvivesRestart();
    void refusesOtherProductCode();
    void newKeyboardsHaveFactoryBlocksAndCtlPrintsThem();
    void sleepsUntilACommandComes();
};

void DevsimTest::firmwareUpdateThroughUpdateMode()
{
    SimulatorFixture simulator;
    // With a delay of 300, update mode starts after reset returns, so the update path appears only
    // later and QTRY must wait for it.
    QVERIFY(simulator.ctl({QStringLiteral("update-delay"), QStringLiteral("300")}));
    devices_handler handler(simulator.libraryPath());
    const LibdcEntryPoints& library = handler.entryPoints();
    QSignalSpy refreshes(&handler, &devices_handler::refreshRequested);

    // deviceExist returns 0 when the device answers and non-zero when it does not; the keyboard is
    // present, while nothing answers yet under the update path.
    QCOMPARE(library.deviceExist(wide(hardwareId)), 0);
    QVERIFY(library.deviceExist(updatePath) != 0);
    uint8_t output = 0xFF;
    // After the reset the keyboard's own id stops answering at once.
    QCOMPARE(library.reset(wide(hardwareId), u"", libdc::ProductCode, 1, &output, 0), 0);
    QVERIFY(library.deviceExist(wide(hardwareId)) != 0);
    QTRY_COMPARE_WITH_TIMEOUT(library.deviceExist(updatePath), 0, waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(refreshes.count(), 2, waitMs); // gone, then back in update mode
    // The device in update mode is not part of the device list.
    QCOMPARE(DeviceEntry::deviceCount(handler.enumerateDevices()), 0);

    const QByteArray image = firmwareImage(4500);
    QCOMPARE(library.eraseRom(updatePath, u"", libdc::ProductCode), 0);
    QVERIFY(writeBlocks(library, image));
    // Order required: erase, write the blocks, then check. A CRC with its lowest bit flipped must
    // be refused before the correct one passes and finish succeeds.
    QVERIFY(library.checkRom(updatePath, u"", libdc::ProductCode, 4500, crcOf(image) ^ 1) != 0);
    QCOMPARE(library.checkRom(updatePath, u"", libdc::ProductCode, 4500, crcOf(image)), 0);
    QCOMPARE(library.finishUpdateRom(updatePath, u"", libdc::ProductCode), 0);

    QCOMPARE(library.deviceExist(wide(hardwareId)), 0);
    QTRY_COMPARE_WITH_TIMEOUT(refreshes.count(), 4, waitMs); // update mode left, keyboard back
    // The finished image is kept under the state directory, byte for byte.
    QFile stored(simulator.stateDir() + QStringLiteral("/devices/ZQA300/firmware.bin"));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), image);
}

void DevsimTest::refusesFirmwareOutOfOrder()
{
    SimulatorFixture simulator;
    QVERIFY(simulator.ctl({QStringLiteral("update-delay"), QStringLiteral("0")}));
    devices_handler handler(simulator.libraryPath());
    const LibdcEntryPoints& library = handler.entryPoints();
    DataBlock block;
    // Not in update mode yet: nothing answers under the update path.
    QVERIFY(library.eraseRom(updatePath, u"", libdc::ProductCode) != 0);
    uint8_t output = 0;
    // update-delay 0, so the update path answers right after the reset.
    QCOMPARE(library.reset(wide(hardwareId), u"", libdc::ProductCode, 1, &output, 0), 0);
    QTRY_COMPARE_WITH_TIMEOUT(library.deviceExist(updatePath), 0, waitMs);
    // Writing before an erase is refused.
    QVERIFY(library.bornRom(updatePath, u"", libdc::ProductCode, block.data(), 10, 0) != 0);
    QCOMPARE(library.eraseRom(updatePath, u"", libdc::ProductCode), 0);
    // 2001 is one byte over the 2000-byte block limit that writeBlocks keeps to.
    QVERIFY(library.bornRom(updatePath, u"", libdc::ProductCode, block.data(), 2001, 0) != 0);
    QVERIFY(library.bornRom(updatePath, u"", libdc::ProductCode, block.data(), 10, 66900) != 0);
    QVERIFY(library.finishUpdateRom(updatePath, u"", libdc::ProductCode) != 0); // not verified
    // A finish that fails leaves the keyboard in update mode.
    QCOMPARE(library.deviceExist(updatePath), 0);
}

void DevsimTest::stateSurvivesRestart()
{
    SimulatorFixture simulator;
    {
        // The inner scope destroys the first handler before the second one loads.
        devices_handler first(simulator.libraryPath());
        DataBlock block;
        QVERIFY(block.fillFromByteList(QStringLiteral("1,2,3"), 3));
        QVERIFY(first.write(hardwareId, block, 3, 0x10));
        QVERIFY(first.writeProp(hardwareId, block, 2, 3));
    }
    // A second copy of the library, as a restarted program would load, on the same state.
    QTemporaryDir restarted;
    const QString copy = restarted.filePath(QStringLiteral("libdc.so"));
    // The second handler loads the library from another path, with DEVSIM_STATE pointing at the
    // first simulator's state directory.
    QVERIFY(QFile::copy(QStringLiteral(ZQA_APP_DIR "/libdc.so"), copy));
    qputenv("DEVSIM_STATE", simulator.stateDir().toLocal8Bit());
    devices_handler second(copy);
    // The variable is set only around construction, so the test expects the library to read it at
    // load.
    qunsetenv("DEVSIM_STATE");
    DataBlock memory;
    second.read(memory, hardwareId, 4, 0x10);
    // Three bytes were written at 0x10, so the fourth byte read is 0. Property 3 was written with
    // only two bytes, so its third byte reads 0.
    QCOMPARE(memory.byteListText(4), QStringLiteral("0x01,0x02,0x03,0x00"));
    DataBlock property;
    second.readProp(property, hardwareId, 3, 3);
    QCOMPARE(property.byteListText(3), QStringLiteral("0x01,0x02,0x00"));
}

void DevsimTest::refusesOtherProductCode()
{
    SimulatorFixture simulator;
    devices_handler handler(simulator.libraryPath());
    DataBlock block;
    // Product code 0x1017 is refused, while libdc::ProductCode is accepted.
    QVERIFY(handler.entryPoints().read(wide(hardwareId), u"", 0x1017, block.data(), 1, 0) != 0);
    QCOMPARE(handler.entryPoints().read(wide(hardwareId), u"", libdc::ProductCode, block.data(), 1, 0), 0);
}

void DevsimTest::newKeyboardsHaveFactoryBlocksAndCtlPrintsThem()
{
    SimulatorFixture simulator;
    devices_handler handler(simulator.libraryPath());
    DataBlock lighting;
    handler.readProp(lighting, hardwareId, 8, 1);
    QCOMPARE(lighting.byteListText(8), QStringLiteral("0x03,0x64,0x03,0xd2,0x30,0x2c,0x00,0x00"));

    // What the program writes replaces the factory block, and devsim-ctl shows what is kept.
    DataBlock written;
    QVERIFY(written.fillFromByteList(QStringLiteral("0x02,0x01,0x00,0x00"), 4));
    QVERIFY(handler.writeProp(hardwareId, written, 4, 2));
    QVERIFY(handler.write(hardwareId, written, 2, 0x1000));
    QString output;
    QVERIFY(simulator.ctl({"prop", "ZQA300", "2"}, &output));
    QCOMPARE(output.trimmed(), QStringLiteral("0x02,0x01,0x00,0x00"));
    QVERIFY(simulator.ctl({"memory", "ZQA300", "fff", "4"}, &output));
    // Two bytes written at 0x1000; reading four from 0xfff gives the zero before them, 0x02 and
    // 0x01, and the zero after.
    QCOMPARE(output.trimmed(), QStringLiteral("0x00,0x02,0x01,0x00"));
    QVERIFY(simulator.ctl({"prop", "ZQA300", "9", "3"}, &output)); // never written
    QCOMPARE(output.trimmed(), QStringLiteral("0x00,0x00,0x00"));

    // A keyboard plugged in for the first time gets the factory blocks; one seen before keeps its own.
    QVERIFY(simulator.ctl({"plug", "K2"}));
    QVERIFY(simulator.ctl({"prop", "K2", "3"}, &output));
    // A keyboard plugged for the first time reads property 3 as 256 zero bytes.
    QCOMPARE(output.trimmed().count(QStringLiteral("0x00")), 256);
    QVERIFY(simulator.ctl({"unplug", "ZQA300"}));
    // Unplugging and replugging ZQA300 keeps the property written earlier.
    QVERIFY(simulator.ctl({"plug", "ZQA300"}));
    QVERIFY(simulator.ctl({"prop", "ZQA300", "2"}, &output));
    QCOMPARE(output.trimmed(), QStringLiteral("0x02,0x01,0x00,0x00"));
    // An unknown keyboard and a read of four bytes from 0xfffe, which would pass 0xffff, both make
    // devsim-ctl fail.
    QVERIFY(!simulator.ctl({"prop", "K3", "1"}));
    QVERIFY(!simulator.ctl({"memory", "ZQA300", "fffe", "4"}));
}

// The simulator's thread waits for devsim-ctl's commands instead of looking for them over and
// over: idle, it does not run at all; a command still reaches the program at once.
void DevsimTest::sleepsUntilACommandComes()
{
    SimulatorFixture simulator;
    // Threads named devsim before the library loads are removed, so exactly one new simulator
    // thread must remain.
    const QStringList before = simulatorThreads();
    devices_handler handler(simulator.libraryPath());
    QStringList threads = simulatorThreads();
    for (const QString& tid : before)
        threads.removeAll(tid);
    QCOMPARE(threads.size(), 1);
    QSignalSpy changes(&handler, &devices_handler::devicesChanged);
    // Waits 200 for start-up to settle, then allows at most two context switches over the next
    // 1000.
    QTest::qWait(200);
    const qint64 switches = contextSwitches(threads.first());
    QTest::qWait(1000);
    const qint64 wakeUps = contextSwitches(threads.first()) - switches;
    QVERIFY2(wakeUps <= 2, qPrintable(QStringLiteral("%1 wake-ups in a second").arg(wakeUps)));
    // A single event must still produce devicesChanged within the timeout.
    QVERIFY(simulator.ctl({QStringLiteral("event"), QStringLiteral("0x8000")}));
    QTRY_COMPARE_WITH_TIMEOUT(changes.count(), 1, waitMs);
}

ZQA_TEST_CLASS(DevsimTest)
#include "devsimtest.moc"
