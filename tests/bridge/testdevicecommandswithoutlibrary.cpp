// The device commands with nothing to talk to: no application object (no device binding) and
// a binding whose library is missing. Also which members each command requires.

#include "devicecommandbridge.h"
#include "zqa_test.h"

#include "device/devices_handler.h"

#include <QtTest>

#include <memory>

namespace {

// One request per command, complete.
struct CommandCase {
    // Command name placed in the request; it is also the row name, and with its setting prefix in
    // answers_data.
    const char* funcname;
    // JSON members text spliced into the request as given, without braces; an empty text adds no
    // members, as for getDevicesList.
    const char* members;
};

// The rows of both answer lists and of the required list in the data functions below are matched
// to these cases by index, so adding or reordering a case means changing those lists in step.
const CommandCase commandCases[] = {
    {"getDevicesList", ""},
    {"readDevicesProp", R"("PARAMSIZE":3,"PARAMID":7)"},
    {"writeDevicesProp", R"("PARAMSIZE":1,"PARAMID":7,"PARAMDATA":"1")"},
    {"readByAddr", R"("PARAMSIZE":2,"PARAMADDRESS":"8000")"},
    {"writeByAddr", R"("PARAMSIZE":1,"PARAMADDRESS":"8000","PARAMDATA":"1")"},
    {"notifyDevice", R"("NotifyType":258,"NotifyData":1)"},
    {"isPropEmpty", R"("PARAMSIZE":2,"PARAMADDRESS":"8000")"},
    {"cleanMacroByAddr", R"("PARAMSIZE":2,"PARAMADDRESS":"8000")"},
    {"writeMacroByAddr", R"("PARAMSIZE":1,"PARAMADDRESS":"8000","PARAMDATA":"1")"},
};

// Every request names the hardware id "HW-1"; the QLatin1String views mean both texts must stay
// Latin-1.
QString requestText(const CommandCase& command)
{
    return DeviceCommandBridge::request(QLatin1String(command.funcname), QStringLiteral("HW-1"),
                                        QLatin1String(command.members));
}

} // namespace

class TestDeviceCommandsWithoutLibrary : public QObject {
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void requiredMembers_data();
    void requiredMembers();
};

void TestDeviceCommandsWithoutLibrary::answers_data()
{
    // True builds a binding whose library cannot load; false hands the bridge a null binding.
    QTest::addColumn<bool>("withBinding"); // false: no application object
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("answer");
    // Indexed like commandCases. Reads answer PARAMSIZE zero bytes: readDevicesProp has PARAMSIZE
    // 3, so "0x00,0x00,0x00", and readByAddr has 2, so two bytes. Writes and notifyDevice fail,
    // naming themselves.
    const QStringList answers{
        QStringLiteral("ok:[]"),
        QStringLiteral("ok:0x00,0x00,0x00"),
        QStringLiteral("failed:writeDevicesProp failed!"),
        QStringLiteral("ok:0x00,0x00"),
        QStringLiteral("failed:writeByAddr failed!"),
        QStringLiteral("failed:notifyDevice failed!"),
        QStringLiteral("ok:true"),
        QStringLiteral("failed:cleanMacroByAddr failed!"),
        QStringLiteral("failed:writeMacroByAddr failed!"),
    };
    // Each command appears once per setting, and both settings expect the same answers; the
    // setting prefix keeps row names unique.
    for (bool withBinding : {false, true}) {
        const char* setting = withBinding ? "library missing" : "no application object";
        // answers must have as many entries as commandCases, or at() asserts on a short list.
        for (size_t i = 0; i < std::size(commandCases); ++i)
            QTest::addRow("%s: %s", setting, commandCases[i].funcname)
                << withBinding << requestText(commandCases[i]) << answers.at(int(i));
    }
}

void TestDeviceCommandsWithoutLibrary::answers()
{
    QFETCH(bool, withBinding);
    QFETCH(QString, request);
    QFETCH(QString, answer);
    std::unique_ptr<devices_handler> binding;
    if (withBinding) {
        // A path under /nonexistent cannot load, and the QVERIFY makes sure the row really runs
        // without a library.
        binding = std::make_unique<devices_handler>(QStringLiteral("/nonexistent/libdc.so"));
        QVERIFY(!binding->isLoaded());
    }
    // No device is present, so not even an unparsable configuration makes the list fail.
    const DeviceCommandBridge bridge(binding.get(), QStringLiteral("<root"));
    QCOMPARE(bridge.ask(request), answer);
}

void TestDeviceCommandsWithoutLibrary::requiredMembers_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QStringList>("required");
    const QStringList byId{"HardwareID", "DevicePath", "PARAMSIZE", "PARAMID"};
    const QStringList byAddress{"HardwareID", "DevicePath", "PARAMSIZE", "PARAMADDRESS"};
    const QStringList data{"PARAMDATA"};
    // Indexed like commandCases. HardwareID and DevicePath are not in any members text, so they
    // must come from the request built by requestText; notifyDevice does not require DevicePath.
    const QList<QStringList> required{
        {},           byId,      byId + data,
        byAddress,    byAddress + data,
        {"HardwareID", "NotifyType", "NotifyData"},
        byAddress,    byAddress, byAddress + data,
    };
    for (size_t i = 0; i < std::size(commandCases); ++i)
        QTest::newRow(commandCases[i].funcname) << requestText(commandCases[i]) << required.at(int(i));
}

// A request holding just the required members is answered; without any one of them it is not
// answered at all.
void TestDeviceCommandsWithoutLibrary::requiredMembers()
{
    QFETCH(QString, request);
    QFETCH(QStringList, required);
    QJsonObject minimal = QJsonDocument::fromJson(request.toUtf8()).object();
    // keys() returns a list made before the loop, so removing members from minimal does not
    // disturb the iteration; funcname is always kept.
    for (const QString& member : minimal.keys()) {
        if (member != QLatin1String("funcname") && !required.contains(member))
            minimal.remove(member);
    }
    const DeviceCommandBridge bridge(nullptr);
    // Any answer other than "unanswered" passes, whatever it says.
    QVERIFY(bridge.ask(QString::fromUtf8(QJsonDocument(minimal).toJson())) != "unanswered");
    for (const QString& member : required) {
        QJsonObject partial = minimal;
        // Fails if the list names a member the request never carried, so a stale list cannot pass
        // by removing nothing.
        QVERIFY(partial.contains(member));
        // Only one member is missing per request, so each required member is shown to be needed
        // alone.
        partial.remove(member);
        QCOMPARE(bridge.ask(QString::fromUtf8(QJsonDocument(partial).toJson())),
                 QStringLiteral("unanswered"));
    }
}

ZQA_TEST_CLASS(TestDeviceCommandsWithoutLibrary)
#include "testdevicecommandswithoutlibrary.moc"
