// Writing the keyboard's firmware shows how far it got: the dialog's bar and its text follow
// the blocks the simulated keyboard has taken (blocks written of all, a percentage, the time
// left), and what reaches the keyboard is the same firmware as without anyone watching.
#include "device/devices_handler.h"
#include "fakeupdatehost.h"
#include "firmwareimage.h"
#include "simulatorfixture.h"
#include "testpackages.h"
#include "update/flashestimate.h"
#include "update/updatedlg.h"
#include "update/updaterun.h"
#include "update/updatestaging.h"
#include "updateserverprocess.h"
#include "zqa_test.h"

#include <QApplication>
#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString hardwareId = QStringLiteral("HID\\Vid_04d9&Pid_a0d1\\ZQA300");

QByteArray firmwareData()
{
    QByteArray data("VERSION=9.9.9\n");
    for (int i = 0; data.size() < 30000; ++i)  // 15 full blocks and an empty last one
        data.append(char(i * 13 + i / 5));
    return data;
}

// The blocks the simulated keyboard has taken so far, from its own count.
int blocksTaken(const SimulatorFixture& simulator)
{
    const QByteArray counts = TestPackages::readFile(simulator.stateDir() + "/devices/ZQA300/writes.txt");
    const QRegularExpressionMatch match =
        QRegularExpression("firmware-blocks (\\d+)").match(QString::fromUtf8(counts));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

} // namespace

class FlashProgressTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QFile styleSheet(":/qss/velk");
        QVERIFY(styleSheet.open(QIODevice::ReadOnly));
        qApp->setStyleSheet(QString::fromUtf8(styleSheet.readAll()));
    }
    void init() { deleteFolder(updatesRoot()); }
    void cleanup() { deleteFolder(updatesRoot()); }
    void estimate_data();
    void estimate();
    void progressRisesWithTheBlocksTaken();
};

void FlashProgressTest::estimate_data()
{
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("elapsedMs");
    QTest::addColumn<int>("secondsLeft");
    QTest::addColumn<int>("percent");
    QTest::newRow("nothing written yet") << 0 << 34 << 0 << -1 << 0;
    QTest::newRow("a quarter in 10 s") << 10 << 40 << 10000 << 30 << 25;
    QTest::newRow("rounded up") << 1 << 3 << 100 << 1 << 33;
    QTest::newRow("all written") << 34 << 34 << 9000 << 0 << 100;
    QTest::newRow("no blocks") << 0 << 0 << 0 << 0 << 0;
}

void FlashProgressTest::estimate()
{
    QFETCH(int, written);
    QFETCH(int, total);
    QFETCH(int, elapsedMs);
    QFETCH(int, secondsLeft);
    QFETCH(int, percent);
    QCOMPARE(FlashEstimate::secondsLeft(written, total, elapsedMs), secondsLeft);
    QCOMPARE(FlashEstimate::percent(written, total), percent);
}

void FlashProgressTest::progressRisesWithTheBlocksTaken()
{
    SimulatorFixture simulator;
    QVERIFY(simulator.isReady());
    QVERIFY(simulator.ctl({"update-delay", "0"}));
    devices_handler handler(simulator.libraryPath());
    QString error;
    const QByteArray image = FirmwareImage::build(libdc::ProductCode, firmwareData(), &error);
    QVERIFY2(!image.isEmpty(), qPrintable(error));
    QTemporaryDir served;
    QVERIFY(TestPackages::writeFile(served.filePath("firmware.bin"),
                                    TestPackages::build("firmware", "9.9.9", {{"f/update.bin", image}})));
    UpdateServerProcess server({"--packages", served.path()});
    QVERIFY(server.start());

    FakeUpdateHost host;
    host.key = TestPackages::mainKeys().publicPem;
    host.entries = &handler.entryPoints();
    host.hardwareId = hardwareId;
    host.values = {{"language", "en"}};
    updateDlg dialog(host);
    dialog.setUpdateInfo(QJsonObject{{"type", "0"}, {"firmwarePackage", server.url("/pkg/firmware.bin")}},
                         {"firmware"});
    dialog.show();
    auto* bar = dialog.findChild<QProgressBar*>("pb_install");
    auto* label = dialog.findChild<QLabel*>("lb_install");
    struct Step {
        int written, total, secondsLeft, bar, taken;
        QString text;
    };
    QList<Step> steps;
    // The dialog's own slot ran first (it connected at its construction): this sees what the
    // user sees at that moment.
    connect(&dialog.run(), &UpdateRun::flashProgress, this,
            [&](int written, int total, int secondsLeft) {
                steps.append({written, total, secondsLeft, bar->value(), blocksTaken(simulator),
                              label->text()});
                if (written == total / 2) {
                    QDir().mkpath(QStringLiteral(ZQA_BUILD_DIR "/test-output/update-dialog"));
                    dialog.grab().save(QStringLiteral(ZQA_BUILD_DIR "/test-output/update-dialog/flash-progress.png"));
                }
            });
    dialog.findChild<QPushButton*>("uninstallButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.run().settled(), 40000);
    QCOMPARE(dialog.run().state("firmware"), UpdateRun::State::Installed);

    QCOMPARE(steps.size(), 17);  // before the first block, then after each of 16
    for (int i = 0; i < steps.size(); ++i) {
        const Step& step = steps.at(i);
        QCOMPARE(step.total, 16);
        QCOMPARE(step.written, i);
        QCOMPARE(step.taken, i);  // the bar never runs ahead of the keyboard
        QCOMPARE(step.bar, FlashEstimate::percent(i, 16));
        if (i > 0) {
            QVERIFY(step.bar >= steps.at(i - 1).bar);
            QVERIFY(step.secondsLeft >= 0);
        }
    }
    QCOMPARE(steps.first().secondsLeft, -1);
    QCOMPARE(steps.last().bar, 100);
    QVERIFY2(steps.at(8).text.contains(QRegularExpression("Writing block 8 of 16 \\(50%\\), about \\d+ s left")),
             qPrintable(steps.at(8).text));
    QVERIFY(steps.at(8).text.startsWith("Updating the keyboard firmware"));
    // What the keyboard holds is the firmware, whole.
    QCOMPARE(TestPackages::readFile(simulator.stateDir() + "/devices/ZQA300/firmware.bin"),
             firmwareData());
}

ZQA_TEST_CLASS(FlashProgressTest)
#include "flashprogresstest.moc"
