// devices_handler with a missing, unusable or incomplete device library, and the exact
// arguments it passes, seen through a stand-in library that records its calls.
#include "device/datablock.h"
#include "device/deviceentry.h"
#include "device/devices_handler.h"
#include "log/cef_log.h"
#include "zqa_test.h"

#include <QtTest>

namespace {

using ResetRecorder = void (*)(int devices, int32_t result);
using RecordedCalls = const char* (*)();

// An unreadable file gives an empty string, so a contains() check fails instead of the test
// stopping.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class DevicesHandlerLoadTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void unusableLibraryGivesNoDevices_data();
    void unusableLibraryGivesNoDevices();
    void missingEntryPointsDisableOnlyTheirCalls();
    void passesLibraryArguments();
    void emptyListRegistersNoDataCallback();
    void refusedSizesNeverReachLibrary_data();
    void refusedSizesNeverReachLibrary();
    void writeResultDecidesSuccess();
    void notifyValue_data();
    void notifyValue();

private:
    QStringList recorderCalls();
    void resetRecorder(int devices, int32_t result);

    QTemporaryDir dir;
    QString logPath;
};

void DevicesHandlerLoadTest::init()
{
    // Each test gets its own log file path inside the shared temporary directory; removing it
    // first keeps lines from an earlier run from satisfying a contains() check.
    logPath = dir.filePath(QStringLiteral("web.log"));
    QFile::remove(logPath);
    cef_set_log_file(logPath);
}

void DevicesHandlerLoadTest::cleanup()
{
    // Clears the log file setting after each test, so later tests do not write into this test's
    // file.
    cef_set_log_file(QString());
}

void DevicesHandlerLoadTest::resetRecorder(int devices, int32_t result)
{
    // A path already loaded by devices_handler resolves to the same loaded library, so the reset
    // reaches the recorder state the handler is using; QLibrary does not unload the library when
    // it goes out of scope.
    QLibrary recorder(QStringLiteral(DC_RECORDER_PATH));
    auto reset = reinterpret_cast<ResetRecorder>(recorder.resolve("recorderReset"));
    QVERIFY(reset);
    reset(devices, result);
}

QStringList DevicesHandlerLoadTest::recorderCalls()
{
    QLibrary recorder(QStringLiteral(DC_RECORDER_PATH));
    auto calls = reinterpret_cast<RecordedCalls>(recorder.resolve("recorderCalls"));
    // Entries are split on newlines with empty lines dropped. If the symbol cannot be resolved, a
    // single marker entry is returned, so a check that expects no calls fails instead of passing
    // on an empty list.
    return calls ? QString::fromUtf8(calls()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                 : QStringList{QStringLiteral("recorder not loaded")};
}

void DevicesHandlerLoadTest::unusableLibraryGivesNoDevices_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("path");
    // Three ways to fail loading: no file, a file that is not a shared library, and a bare file
    // name without a directory.
    QTest::newRow("missing libdc.so") << "" << QByteArray() << "missing/libdc.so";
    QTest::newRow("not a library") << "libdc.so" << QByteArray("not an ELF file") << "libdc.so";
    QTest::newRow("relative path") << "" << QByteArray() << "relative";
}

void DevicesHandlerLoadTest::unusableLibraryGivesNoDevices()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, path);
    if (!fileName.isEmpty()) {
        QFile file(dir.filePath(fileName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Only the "relative" row passes a name without a directory; the others point into the
    // temporary directory.
    const QString libraryPath = path == QLatin1String("relative") ? QStringLiteral("libdc.so")
                                                                   : dir.filePath(path);
    devices_handler handler(libraryPath);
    QVERIFY(!handler.isLoaded());
    // Even without a library, enumerateDevices must return a full 42102-byte list of zeros, which
    // decodes as a count of 0.
    QCOMPARE(handler.enumerateDevices(), QByteArray(42102, '\0'));
    DataBlock block;
    handler.read(block, QStringLiteral("hw"), 16, 0);
    handler.readProp(block, QStringLiteral("hw"), 16, 1);
    // Reads must leave the block zeroed, and every write and notify must report failure.
    QVERIFY(block.isAllZero());
    QVERIFY(!handler.write(QStringLiteral("hw"), block, 16, 0));
    QVERIFY(!handler.writeProp(QStringLiteral("hw"), block, 16, 1));
    QVERIFY(!handler.notify(QStringLiteral("hw"), 1, 1));
    QVERIFY2(readAll(logPath).contains(QStringLiteral("device library not loaded")),
             qPrintable(readAll(logPath)));
}

void DevicesHandlerLoadTest::missingEntryPointsDisableOnlyTheirCalls()
{
    // This library exports the read and devices entry points but lacks dcOnDeviceEvent, dcWrite
    // and dcNotify; the log must name them in that order.
    devices_handler handler(QStringLiteral(DC_PARTIAL_PATH));
    QVERIFY(handler.isLoaded());
    QVERIFY(!handler.entryPoints().write && !handler.entryPoints().notify);
    QVERIFY(!handler.entryPoints().onDeviceEvent);
    QVERIFY(handler.entryPoints().read && handler.entryPoints().devices);
    QVERIFY(readAll(logPath).contains(QStringLiteral("lacks entry points: dcOnDeviceEvent, dcWrite, dcNotify")));

    QCOMPARE(DeviceEntry::deviceCount(handler.enumerateDevices()), 0);
    DataBlock block;
    handler.read(block, QStringLiteral("HW0"), 2, 0);
    // 0x10,0x11 comes from this library's read, which shows read still works while write and
    // notify are off.
    QCOMPARE(block.byteListText(2), QStringLiteral("0x10,0x11"));
    QVERIFY(!handler.write(QStringLiteral("HW0"), block, 2, 0));
    QVERIFY(!handler.notify(QStringLiteral("HW0"), 1, 1));
}

void DevicesHandlerLoadTest::passesLibraryArguments()
{
    // The recorder is reset before the handler is built, because construction already registers
    // the event callback, the first expected call.
    resetRecorder(2, 0);
    devices_handler handler(QStringLiteral(DC_RECORDER_PATH));
    const QVector<DeviceEntry> entries = DeviceEntry::fromDeviceList(handler.enumerateDevices());
    QCOMPARE(entries.size(), 2);
    DataBlock block;
    handler.read(block, QStringLiteral("HW1"), 3, 0x8000);
    handler.readProp(block, QStringLiteral("HW1"), 4, 9);
    // Sets the first byte to 0x1a, so "first=26" in the write lines shows the block's contents
    // reach the library.
    block.data()[0] = 0x1a;
    handler.write(QStringLiteral("HW1"), block, 5, -2);
    handler.writeProp(QStringLiteral("HW1"), block, 6, 10);
    handler.notify(QStringLiteral("HW1"), 258, 1);
    // Order matters: the event callback is registered at load, then dcDevices runs with the full
    // list size, then the data callback is registered for the first listed device, HW0, before the
    // calls. Every call passes code 4118, and the address -2 is passed on as given. The notify
    // value 0x0102 is type 258's low byte 0x02 with data 1 in the high byte.
    const QStringList expected{
        QStringLiteral("dcOnDeviceEvent callback"),
        QStringLiteral("dcDevices ffa00001 ffaa0001 rest=0 size=42102"),
        QStringLiteral("dconDeviceData id=HW0 path=PATH0 code=4118 callback"),
        QStringLiteral("dcRead id=HW1 extra= code=4118 size=3 address=32768"),
        QStringLiteral("dcReadProp id=HW1 extra= code=4118 size=4 property=9"),
        QStringLiteral("dcWrite id=HW1 extra= code=4118 size=5 address=-2 first=26"),
        QStringLiteral("dcWriteProp id=HW1 extra= code=4118 size=6 property=10 first=26"),
        QStringLiteral("dcNotify id=HW1 extra= code=4118 value=0x0102 output reserved=0")};
    QCOMPARE(recorderCalls(), expected);
}

void DevicesHandlerLoadTest::emptyListRegistersNoDataCallback()
{
    // With zero devices there is no first device, so no dconDeviceData registration may be
    // recorded.
    resetRecorder(0, 0);
    devices_handler handler(QStringLiteral(DC_RECORDER_PATH));
    QCOMPARE(DeviceEntry::deviceCount(handler.enumerateDevices()), 0);
    for (const QString& call : recorderCalls())
        QVERIFY2(!call.startsWith(QStringLiteral("dconDeviceData")), qPrintable(call));
}

void DevicesHandlerLoadTest::refusedSizesNeverReachLibrary_data()
{
    QTest::addColumn<int>("size");
    // 2049 is one more than a 2048-byte block, and -1 is negative; both must be refused.
    QTest::newRow("2049") << 2049;
    QTest::newRow("-1") << -1;
}

void DevicesHandlerLoadTest::refusedSizesNeverReachLibrary()
{
    QFETCH(int, size);
    devices_handler handler(QStringLiteral(DC_RECORDER_PATH));
    // The reset comes after construction so that it clears the load-time calls, and the empty list
    // at the end shows that no refused call reached the library.
    resetRecorder(1, 0);
    DataBlock block;
    handler.read(block, QStringLiteral("HW0"), size, 0);
    handler.readProp(block, QStringLiteral("HW0"), size, 0);
    QVERIFY(!handler.write(QStringLiteral("HW0"), block, size, 0));
    QVERIFY(!handler.writeProp(QStringLiteral("HW0"), block, size, 0));
    QVERIFY(block.isAllZero());
    QCOMPARE(recorderCalls(), QStringList());
}

void DevicesHandlerLoadTest::writeResultDecidesSuccess()
{
    devices_handler handler(QStringLiteral(DC_RECORDER_PATH));
    DataBlock block;
    resetRecorder(1, 0);
    QVERIFY(handler.write(QStringLiteral("HW0"), block, 1, 0));
    QVERIFY(handler.writeProp(QStringLiteral("HW0"), block, 1, 0));
    QVERIFY(handler.notify(QStringLiteral("HW0"), 1, 1));
    // A non-zero result of 5 makes write, writeProp and notify all report failure, so only a zero
    // result counts as success.
    resetRecorder(1, 5);
    QVERIFY(!handler.write(QStringLiteral("HW0"), block, 1, 0));
    QVERIFY(!handler.writeProp(QStringLiteral("HW0"), block, 1, 0));
    QVERIFY(!handler.notify(QStringLiteral("HW0"), 1, 1));
}

void DevicesHandlerLoadTest::notifyValue_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("data");
    QTest::addColumn<int>("expected");
    // notifyValue puts type's low byte in the low byte and data's low byte in the high byte: 0x12
    // and 0x34 give 0x3412, 0x1ff and 0x2ff give 0xffff, and -1 with 0 gives 0x00ff.
    QTest::newRow("type 258 data 1") << 258 << 1 << 0x0102;
    QTest::newRow("plain bytes") << 0x12 << 0x34 << 0x3412;
    QTest::newRow("high bits cut") << 0x1ff << 0x2ff << 0xffff;
    QTest::newRow("negative type") << -1 << 0 << 0x00ff;
}

void DevicesHandlerLoadTest::notifyValue()
{
    QFETCH(int, type);
    QFETCH(int, data);
    QFETCH(int, expected);
    QCOMPARE(int(devices_handler::notifyValue(type, data)), expected);
}

ZQA_TEST_CLASS(DevicesHandlerLoadTest)
#include "deviceshandlerloadtest.moc"
