// Native events reaching the page through the running program: keyboards plugged into the
// simulator change the application object's device table and the page hears
// "devicesChanged"; a bound program starting and ending reaches the page through the main
// window's process monitor; keys recorded through the main window's macro recorder reach it as
// "macroItem" steps. The program shows a page of the test's own that lists what it heard in its
// title.

#include "programfixture.h"
#include "xtestkeyboard.h"
#include "zqa_test.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Starts recording once loaded; every event and answer it hears goes into its title as JSON.
const char* const kListeningPage = R"(<!DOCTYPE html><html><head><meta charset="utf-8">
<title>[]</title></head><body><script>
var heard = [];
function note(entry) { heard.push(entry); document.title = JSON.stringify(heard); }
['devicesChanged', 'macroItem', 'onProcessChanged'].forEach(function (name) {
  setMessageCallback(name, function (args) { note([name].concat(args)); return true; });
});
window.addEventListener('load', function () {
  cefQuery({request: '{"funcname":"startRecord"}',
            onSuccess: function () { note(['recording']); },
            onFailure: function () { note(['not recording']); }});
});
</script></body></html>)";

// The devicesChanged values of the simulator's arrival and removal events.
constexpr int kArrival = 0x8000;
constexpr int kRemoval = 0x8004;

} // namespace

class TestProgramEvents : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        program = std::make_unique<ProgramFixture>();
        QVERIFY(program->isReady());
        QVERIFY(program->writeFile(QStringLiteral("view/index.html"), kListeningPage));
    }
    void cleanup() { program.reset(); }

    void deviceChangesReachTableAndPage()
    {
        QVERIFY(program->addSimulator());
        startAndWaitForRecording();
        const QString before = lastDeviceTable();
        QVERIFY(!before.isEmpty() && !before.contains(QLatin1String("kb1")));

        QVERIFY(program->simulator({QStringLiteral("plug"), QStringLiteral("kb1")}));
        QTRY_VERIFY_WITH_TIMEOUT(heard().contains(QJsonArray{"devicesChanged", kArrival}), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(lastDeviceTable().contains(QLatin1String("kb1")), 5000);

        QVERIFY(program->simulator({QStringLiteral("unplug"), QStringLiteral("kb1")}));
        QTRY_VERIFY_WITH_TIMEOUT(heard().contains(QJsonArray{"devicesChanged", kRemoval}), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(lastDeviceTable(), before, 5000);
        // One change is reported on several interfaces; the page hears it once.
        int arrivals = 0;
        for (const QJsonValue& entry : heard())
            arrivals += entry == QJsonArray{"devicesChanged", kArrival} ? 1 : 0;
        QCOMPARE(arrivals, 1);
    }

    void boundProgramReachesPage()
    {
        const QString sleeper = program->appDir() + QStringLiteral("/boundprogram");
        QVERIFY(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), sleeper));
        QVERIFY(program->writeFile(
            QStringLiteral("view/xml/configuration.xml"),
            QStringLiteral("<conf><modeSetting><modes><mode index=\"3\" bindingProcess=\"%1\"/>"
                           "</modes></modeSetting></conf>")
                .arg(sleeper)
                .toUtf8()));
        startAndWaitForRecording();

        QProcess bound;
        bound.start(sleeper, {QStringLiteral("60")});
        QVERIFY(bound.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(heard().contains(QJsonArray{"onProcessChanged", "3", true}), 15000);
        bound.kill();
        bound.waitForFinished();
        QTRY_VERIFY_WITH_TIMEOUT(heard().contains(QJsonArray{"onProcessChanged", "3", false}), 15000);
    }

    void recordedKeysReachPage()
    {
        startAndWaitForRecording();
        XTestKeyboard keyboard;
        QVERIFY(keyboard.isOpen());
        keyboard.tap(XTestKeyboard::A);
        QTRY_VERIFY_WITH_TIMEOUT(heard().contains(QJsonArray{"macroItem", "0", "0", "30", "0"}), 15000);
        const QJsonArray steps = [&] {
            QJsonArray macro;
            for (const QJsonValue& entry : heard()) {
                if (entry.toArray().first() == QLatin1String("macroItem"))
                    macro.append(entry);
            }
            return macro;
        }();
        QCOMPARE(steps.size(), 3);
        QCOMPARE(steps.at(0).toArray(), (QJsonArray{"macroItem", "0", "1", "30", "0"}));
        QCOMPARE(steps.at(1).toArray().first().toString(), QStringLiteral("macroItem"));
        QCOMPARE(steps.at(1).toArray().at(1).toString(), QStringLiteral("2"));
    }

private:
    void startAndWaitForRecording()
    {
        program->start({QStringLiteral("-autostart")});
        QTRY_VERIFY_WITH_TIMEOUT(heard().contains(QJsonArray{"recording"}), 30000);
    }

    // The device table the program logged last, "[id, ...]".
    QString lastDeviceTable() const
    {
        const QByteArray marker = "device table: ";
        const QByteArray log = program->log();
        const int at = log.lastIndexOf(marker);
        if (at < 0)
            return QString();
        const int end = log.indexOf('\n', at);
        return QString::fromUtf8(log.mid(at + marker.size(), end < 0 ? -1 : end - at - marker.size()));
    }

    // Everything the page has heard so far, in order.
    QJsonArray heard() const { return QJsonDocument::fromJson(program->pageTitle().toUtf8()).array(); }

    std::unique_ptr<ProgramFixture> program;
};

ZQA_TEST_CLASS(TestProgramEvents)
#include "testprogramevents.moc"
