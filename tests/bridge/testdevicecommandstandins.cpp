// The device commands over stand-in libraries: the recorder of the device tests shows the
// exact calls a request leads to, and that a refused size leads to none; a library that
// fills the whole block shows what bytes beyond PARAMSIZE mean to the commands.

#include "devicecommandbridge.h"
#include "zqa_test.h"

#include "device/devices_handler.h"

#include <QLibrary>
#include <QtTest>

#include <memory>

class TestDeviceCommandStandIns : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void callsTheLibraryWith_data();
    void callsTheLibraryWith();
    void refusedSizesCallNothing_data();
    void refusedSizesCallNothing();
    void bytesBeyondTheSize_data();
    void bytesBeyondTheSize();

private:
    // The recorder returns one line per call as Latin-1 text. Empty parts are dropped, so no calls
    // gives an empty list.
    QStringList recordedCalls() const
    {
        return QString::fromLatin1(recorderCalls()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Every request names HW-1 unless its members set another HardwareID.
    static QString request(const QString& funcname, const QString& members)
    {
        return DeviceCommandBridge::request(funcname, QStringLiteral("HW-1"), members);
    }

    using ResetFunction = void (*)(int devices, int32_t result);
    using CallsFunction = const char* (*)();
    ResetFunction recorderReset = nullptr;
    CallsFunction recorderCalls = nullptr;
    std::unique_ptr<devices_handler> recorder;
    std::unique_ptr<devices_handler> overrun;
};

void TestDeviceCommandStandIns::initTestCase()
{
    // Loaded here only to reach recorderReset and recorderCalls. The test relies on the handler
    // created below using the same loaded library, so that its calls show in the record.
    QLibrary library(QStringLiteral(DC_RECORDER_PATH));
    QVERIFY2(library.load(), qPrintable(library.errorString()));
    recorderReset = reinterpret_cast<ResetFunction>(library.resolve("recorderReset"));
    recorderCalls = reinterpret_cast<CallsFunction>(library.resolve("recorderCalls"));
    QVERIFY(recorderReset && recorderCalls);
    recorder = std::make_unique<devices_handler>(QStringLiteral(DC_RECORDER_PATH));
    overrun = std::make_unique<devices_handler>(QStringLiteral(DC_OVERRUN_PATH));
    QVERIFY(recorder->isLoaded() && overrun->isLoaded());
}

void TestDeviceCommandStandIns::init()
{
    // Clears the record before every row, so each row compares only the calls of its own request.
    recorderReset(0, 0);
}

void TestDeviceCommandStandIns::callsTheLibraryWith_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QStringList>("calls");
    // DevicePath is required but never passed: the second text of every call is empty.
    const QString common = QStringLiteral("id=HW-1 extra= code=4118");
    // A DevicePath is given, yet the call's second text stays empty.
    QTest::newRow("readByAddr")
        << request("readByAddr", R"("DevicePath":"PATH-X","PARAMSIZE":2,"PARAMADDRESS":"8000")")
        << QStringList{"dcRead " + common + " size=2 address=32768"};
    // The address text "-1" reaches the library as -1, and the largest accepted size, 2048, is
    // passed as is.
    QTest::newRow("readByAddr, the whole block")
        << request("readByAddr", R"("PARAMSIZE":2048,"PARAMADDRESS":"-1")")
        << QStringList{"dcRead " + common + " size=2048 address=-1"};
    // "0x10" becomes address 16, and the item 1FF is passed as its low byte, 255.
    QTest::newRow("writeByAddr")
        << request("writeByAddr", R"("PARAMSIZE":2,"PARAMADDRESS":"0x10","PARAMDATA":"1FF,2")")
        << QStringList{"dcWrite " + common + " size=2 address=16 first=255"};
    QTest::newRow("readDevicesProp") << request("readDevicesProp", R"("PARAMSIZE":2,"PARAMID":7)")
                                     << QStringList{"dcReadProp " + common + " size=2 property=7"};
    // PARAMID "12" is read as decimal, while the item 0x1A is hexadecimal, 26.
    QTest::newRow("writeDevicesProp")
        << request("writeDevicesProp", R"("PARAMSIZE":1,"PARAMID":"12","PARAMDATA":"0x1A")")
        << QStringList{"dcWriteProp " + common + " size=1 property=12 first=26"};
    // The two numbers arrive as the single value 0x0102, as in the simulator tests.
    QTest::newRow("notifyDevice") << request("notifyDevice", R"("NotifyType":258,"NotifyData":1)")
                                  << QStringList{"dcNotify " + common
                                                 + " value=0x0102 output reserved=0"};
    // cleanMacroByAddr becomes a dcWrite of zeros; its address "20" is hexadecimal, 32.
    QTest::newRow("cleanMacroByAddr")
        << request("cleanMacroByAddr", R"("PARAMSIZE":3,"PARAMADDRESS":"20")")
        << QStringList{"dcWrite " + common + " size=3 address=32 first=0"};
    // The recorder reads non-zero bytes: the place is taken and nothing is written.
    QTest::newRow("writeMacroByAddr on a taken place")
        << request("writeMacroByAddr", R"("PARAMSIZE":1,"PARAMADDRESS":"20","PARAMDATA":"5")")
        << QStringList{"dcRead " + common + " size=1 address=32"};
}

void TestDeviceCommandStandIns::callsTheLibraryWith()
{
    QFETCH(QString, request);
    QFETCH(QStringList, calls);
    const DeviceCommandBridge bridge(recorder.get());
    // Only checks that some answer came; the row is about the calls.
    QVERIFY(bridge.ask(request) != QLatin1String("unanswered"));
    QCOMPARE(recordedCalls(), calls);
}

void TestDeviceCommandStandIns::refusedSizesCallNothing_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("answer");
    const QString byId = QStringLiteral(R"("PARAMID":7,"PARAMDATA":"1",)");
    const QString byAddress = QStringLiteral(R"("PARAMADDRESS":"8000","PARAMDATA":"1",)");
    // Each of the three sizes, one below zero and two above 2048, runs against all seven
    // size-taking commands, giving 21 rows.
    for (int size : {-1, 2049, 100000}) {
        const QString sizeMember = QStringLiteral(R"("PARAMSIZE":%1)").arg(size);
        const auto add = [&](const char* funcname, const QString& members, const char* answer) {
            QTest::addRow("%s, PARAMSIZE %d", funcname, size)
                << request(QLatin1String(funcname), members + sizeMember)
                << QString::fromLatin1(answer);
        };
        // Reads answer ok with no bytes, isPropEmpty answers false, and writes fail.
        add("readDevicesProp", byId, "ok:");
        add("writeDevicesProp", byId, "failed:writeDevicesProp failed!");
        add("readByAddr", byAddress, "ok:");
        add("writeByAddr", byAddress, "failed:writeByAddr failed!");
        add("isPropEmpty", byAddress, "ok:false");
        add("cleanMacroByAddr", byAddress, "failed:cleanMacroByAddr failed!");
        add("writeMacroByAddr", byAddress, "failed:writeMacroByAddr failed!");
    }
}

void TestDeviceCommandStandIns::refusedSizesCallNothing()
{
    QFETCH(QString, request);
    QFETCH(QString, answer);
    const DeviceCommandBridge bridge(recorder.get());
    QCOMPARE(bridge.ask(request), answer);
    // An empty record shows that each size was refused before any library call.
    QCOMPARE(recordedCalls(), QStringList());
}

void TestDeviceCommandStandIns::bytesBeyondTheSize_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("answer");
    // Four bytes at 0x100, while the overrun library fills all 2048 bytes of the block and puts a
    // non-zero marker in the last one.
    const QString fourBytes = QStringLiteral(R"("PARAMSIZE":4,"PARAMADDRESS":"0x100")");
    // isPropEmpty answers false although the four bytes asked for are zero, so it judges the whole
    // block, marker included.
    QTest::newRow("isPropEmpty sees the whole block")
        << request("isPropEmpty", fourBytes) << "ok:false";
    // readByAddr answers only PARAMSIZE bytes and leaves out the marker.
    QTest::newRow("readByAddr answers PARAMSIZE bytes")
        << request("readByAddr", fourBytes) << "ok:0x00,0x00,0x00,0x00";
    // Judging by the whole block as well, writeMacroByAddr takes the place as taken and answers
    // its address text.
    QTest::newRow("writeMacroByAddr takes the place as taken")
        << request("writeMacroByAddr", fourBytes + R"(,"PARAMDATA":"1")") << "ok:0x100";
    // The stand-in has dcRead only: the commands using another entry point find it missing.
    QTest::newRow("writeByAddr without dcWrite")
        << request("writeByAddr", fourBytes + R"(,"PARAMDATA":"1")")
        << "failed:writeByAddr failed!";
    // A missing dcReadProp still answers ok with PARAMSIZE zeros, unlike the failing write.
    QTest::newRow("readDevicesProp without dcReadProp")
        << request("readDevicesProp", R"("PARAMSIZE":2,"PARAMID":1)") << "ok:0x00,0x00";
}

void TestDeviceCommandStandIns::bytesBeyondTheSize()
{
    QFETCH(QString, request);
    QFETCH(QString, answer);
    const DeviceCommandBridge bridge(overrun.get());
    QCOMPARE(bridge.ask(request), answer);
}

ZQA_TEST_CLASS(TestDeviceCommandStandIns)
#include "testdevicecommandstandins.moc"
