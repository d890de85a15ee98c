// A first-ever firmware update that is cut off halfway, with the simulated keyboard: the
// package is kept before the first block is written, so the next start finds the keyboard in
// firmware-update mode and finishes the update from it, verified again. While the flash runs
// the dialog stays in view and refuses to close; a kept package that no longer verifies is
// never written.
#include "device/devices_handler.h"
#include "device/firmwareflasher.h"
#include "fakeupdatehost.h"
#include "firmwareimage.h"
#include "simulatorfixture.h"
#include "testpackages.h"
#include "language/nativelanguage.h"
#include "update/firmwarerecovery.h"
#include "update/updatedlg.h"
#include "update/updaterun.h"
#include "update/updatestaging.h"
#include "updateserverprocess.h"
#include "zqa_test.h"

#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// The hardware ID given to the host and, in the second test, to the reset entry point.
const QString hardwareId = QStringLiteral("HID\\Vid_04d9&Pid_a0d1\\ZQA300");

// Starts with the 14-byte line VERSION=9.9.9 and appends one byte per turn, so the loop stops at
// exactly 30000 bytes. Each call gives the same bytes, which the simulator's stored firmware is
// compared with.
QByteArray firmwareData()
{
    QByteArray data("VERSION=9.9.9\n");
    for (int i = 0; data.size() < 30000; ++i)  // 16 blocks of 2000 bytes
        data.append(char(i * 31 + i / 7));
    return data;
}

} // namespace

class FirmwareRecoveryTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firstUpdateCutOffIsFinishedAtNextStart();
    void keptPackageThatNoLongerVerifiesIsNotWritten();
};

void FirmwareRecoveryTest::init()
{
    // Both tests start and end with no updates folder, so a kept package from one test never
    // reaches the next.
    deleteFolder(updatesRoot());
}

void FirmwareRecoveryTest::cleanup()
{
    deleteFolder(updatesRoot());
}

void FirmwareRecoveryTest::firstUpdateCutOffIsFinishedAtNextStart()
{
    SimulatorFixture simulator;
    QVERIFY(simulator.isReady());
    QVERIFY(simulator.ctl({"update-delay", "0"}));
    // The simulated keyboard drops off after ten blocks, which cuts the first flash off partway
    // through.
    QVERIFY(simulator.ctl({"unplug-after-blocks", "10"}));
    devices_handler handler(simulator.libraryPath());
    QString error;
    const QByteArray image = FirmwareImage::build(libdc::ProductCode, firmwareData(), &error);
    QVERIFY2(!image.isEmpty(), qPrintable(error));
    const QByteArray package = TestPackages::build("firmware", "9.9.9", {{"f/update.bin", image}});
    QTemporaryDir served;
    QVERIFY(TestPackages::writeFile(served.filePath("firmware.bin"), package));
    UpdateServerProcess server({"--packages", served.path()});
    QVERIFY(server.start());

    FakeUpdateHost host;
    host.key = TestPackages::mainKeys().publicPem;
    host.entries = &handler.entryPoints();
    host.hardwareId = hardwareId;
    host.values = {{"language", "en"}};
    // Nothing is kept before this run, so any kept package seen later was written by this run
    // itself.
    QVERIFY(!QFileInfo::exists(UpdateRun::keptFirmwarePackagePath()));  // never flashed before
    updateDlg dialog(host);
    // The list names the package kind to install, and firmwarePackage points at the served
    // firmware.bin.
    dialog.setUpdateInfo(QJsonObject{{"type", "0"}, {"firmwarePackage", server.url("/pkg/firmware.bin")}},
                         {"firmware"});
    dialog.show();
    // The flash runs inside the event loop's turns: what it looks like is seen from a timer.
    struct DuringFlash {
        // Set by the first probe that finds the run flashing; later probes return at once, so the
        // snapshot below is taken only once.
        bool seen = false;
        QByteArray kept;
        bool flashing = false;
        QString text;
        bool stayed = false;
    } during;
    QTimer probe;
    connect(&probe, &QTimer::timeout, this, [&] {
        if (during.seen || !dialog.run().flashing())
            return;
        during.seen = true;
        during.kept = TestPackages::readFile(UpdateRun::keptFirmwarePackagePath());
        during.flashing = FirmwareFlasher::isFlashing();
        during.text = dialog.findChild<QLabel*>("lb_install")->text();
        // Three ways to close, one after another: the close button, close() and reject(). stayed
        // records whether the dialog is still visible after all of them.
        dialog.findChild<QPushButton*>("btn_closeSetuper")->click();
        dialog.close();
        dialog.reject();
        during.stayed = dialog.isVisible();
    });
    // Started before the click, so the first turn in which the run is flashing is not missed.
    probe.start(50);
    dialog.findChild<QPushButton*>("uninstallButton")->click();
    // Polled for up to 40 s. The run ends in Failed because the keyboard went away after ten
    // blocks.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.run().settled(), 40000);
    QVERIFY(during.seen);
    // The package was kept before the keyboard was touched.
    QCOMPARE(during.kept, package);
    QVERIFY(during.flashing);
    QCOMPARE(during.text, QString("Updating the keyboard firmware, please do not unplug the keyboard"));
    QVERIFY(during.stayed);  // no way out while the keyboard is written

    QVERIFY(!FirmwareFlasher::isFlashing());
    QCOMPARE(dialog.run().state("firmware"), UpdateRun::State::Failed);
    QCOMPARE(dialog.findChild<QLabel*>("lb_install")->text(),
             QString("Firmware update failed: Verification failed, please update again"));

    // The next start: the keyboard is plugged in again and shows up only in update mode.
    QVERIFY(simulator.ctl({"plug", "ZQA300"}));
    const LibdcEntryPoints& entries = handler.entryPoints();
    // Polled for up to 10 s, since the replugged keyboard shows up in update mode only after a
    // while.
    QTRY_VERIFY_WITH_TIMEOUT(FirmwareRecovery::isNeeded(entries, false), 10000);
    QStringList told;
    // German stays selected while recover runs, and the one message the first callback receives is
    // expected in German.
    NativeLanguage german;
    QVERIFY(german.select("de-DE"));
    int ends = 0;
    bool recovered = false;
    // recover reports through two callbacks: one gets a message text, the other the end with its
    // result. The last argument is left empty here, and the test expects the end callback exactly
    // once.
    FirmwareRecovery::recover(
        entries, host.key, [&told](const QString&, const QString& text) { told << text; },
        [&](bool result) {
            ++ends;
            recovered = result;
        },
        {});
    QTRY_VERIFY_WITH_TIMEOUT(ends > 0, 40000);
    QVERIFY(recovered);
    QCOMPARE(ends, 1);
    QVERIFY(!FirmwareFlasher::isFlashing());
    QCOMPARE(told, QStringList{"Das Firmware-Update der Tastatur wurde unterbrochen; es ist jetzt "
                               "abgeschlossen und die Tastatur neu gestartet."});
    // The keyboard holds the firmware data itself, not the whole built image.
    QCOMPARE(TestPackages::readFile(simulator.stateDir() + "/devices/ZQA300/firmware.bin"),
             firmwareData());
}

void FirmwareRecoveryTest::keptPackageThatNoLongerVerifiesIsNotWritten()
{
    SimulatorFixture simulator;
    QVERIFY(simulator.isReady());
    QVERIFY(simulator.ctl({"update-delay", "0"}));
    devices_handler handler(simulator.libraryPath());
    const LibdcEntryPoints& entries = handler.entryPoints();
    uint8_t output = 0;
    // The reset entry point is called with the product code. Afterwards the update-mode device
    // path is polled until deviceExist returns 0.
    QCOMPARE(entries.reset(reinterpret_cast<const char16_t*>(hardwareId.utf16()), u"",
                           libdc::ProductCode, 1, &output, 0),
             0);
    QTRY_COMPARE_WITH_TIMEOUT(entries.deviceExist(libdc::UpdateModeDevicePath), 0, 10000);
    QString error;
    QByteArray package = TestPackages::build(
        "firmware", "9.9.9",
        {{"f/update.bin", FirmwareImage::build(libdc::ProductCode, firmwareData(), &error)}});
    package[package.size() - 1] = char(package[package.size() - 1] ^ 1);  // a changed byte
    // The altered package goes where a kept package is looked for, so recovery finds it and must
    // refuse it.
    QVERIFY(TestPackages::writeFile(UpdateRun::keptFirmwarePackagePath(), package));
    QVERIFY(FirmwareRecovery::isNeeded(entries, false));
    int ends = 0;
    // Starts true, so only a false from the end callback passes the check below.
    bool recovered = true;
    FirmwareRecovery::recover(entries, TestPackages::mainKeys().publicPem,
                              [](const QString&, const QString&) {}, [&](bool result) {
                                  ++ends;
                                  recovered = result;
                              });
    QTRY_VERIFY_WITH_TIMEOUT(ends > 0, 10000);
    QVERIFY(!recovered);
    // Nothing was written to the keyboard: its firmware file does not exist.
    QVERIFY(!QFileInfo::exists(simulator.stateDir() + "/devices/ZQA300/firmware.bin"));
}

ZQA_TEST_CLASS(FirmwareRecoveryTest)
#include "firmwarerecoverytest.moc"
