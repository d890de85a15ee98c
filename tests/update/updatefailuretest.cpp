// Updates that fail, as the user meets them in the dialog: against the development update
// server and Debian's nginx on loopback, each failure shows its own text with Retry and Close
// within 30 s, installs nothing and leaves conf.xml as it was; "Update Complete" appears only
// when every offered kind was installed. Also: a second check while the first one's download
// hangs leaves one writer per package file.
#include "fakeupdatehost.h"
#include "immutablefile.h"
#include "nginxserver.h"
#include "packagesigner.h"
#include "packagewriter.h"
#include "testpackages.h"
#include "update/psupdatedownloader.h"
#include "update/updatedlg.h"
#include "update/updaterhandoff.h"
#include "update/updaterun.h"
#include "update/updatestaging.h"
#include "updateserverprocess.h"
#include "zqa_test.h"

#include <QApplication>
#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// The conf text given to the host. Every row checks that host.text still equals it, so no failure
// rewrites conf.xml.
const char* const conf =
    "<?xml version=\"1.0\"?>\n<root>\n\t<client version=\"1.0.0\" language=\"en\" />\n</root>\n";

QString appDir()
{
    return QCoreApplication::applicationDirPath();
}

QString viewFolder()
{
    return appDir() + "/view";
}

// The page installed before each row. A failed page update is expected to leave exactly these
// files in view/.
const QMap<QString, QByteArray> installedPage{{"index.html", "old page"},
                                              {"img/logo.png", "old logo"}};

// How a row prepares things before the dialog starts: a missing key, a locked page file, a small
// staging disk or a folder in the updater's place.
enum class Setup { None, NoKey, LockedViewFile, DiskFull, UpdaterInTheWay };

} // namespace

// Lets Setup serve as a QTest data column read with QFETCH.
Q_DECLARE_METATYPE(Setup)

namespace {

// A small file system over the staging folder: a package does not fit.
class SmallStagingDisk
{
public:
    SmallStagingDisk()
    {
        QDir().mkpath(updatesRoot());
        // A 128 KiB tmpfs is mounted over the staging root. mounted records whether the mount
        // worked, and the disk-full row is skipped when it did not.
        mounted = QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=128k", "tmpfs",
                                              updatesRoot()}) == 0;
    }
    ~SmallStagingDisk()
    {
        // Only a mount that this object made is undone.
        if (mounted)
            QProcess::execute("umount", {updatesRoot()});
    }
    bool mounted = false;
};

// Answers the installer's Retry/Cancel box with Cancel as soon as it is up.
class CancelRetryBox : public QObject
{
public:
    CancelRetryBox()
    {
        timer.setInterval(50);
        // Every 50 ms all top-level widgets are searched. Each visible message box with a Cancel
        // button is answered with Cancel and counted, so the test can check it was asked once.
        connect(&timer, &QTimer::timeout, this, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (box && box->isVisible() && box->button(QMessageBox::Cancel)) {
                    ++answered;
                    box->button(QMessageBox::Cancel)->click();
                }
            }
        });
        timer.start();
    }
    int answered = 0;

private:
    QTimer timer;
};

} // namespace

class UpdateFailureTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void eachFailureSaysWhyAndChangesNothing_data();
    void eachFailureSaysWhyAndChangesNothing();
    void secondCheckWaitsForTheStalledDownload();

private:
    static QString outputFolder() { return QStringLiteral(ZQA_BUILD_DIR) + "/test-output/update-dialog"; }
    void saveScreenshot(updateDlg& dialog, const QString& name);

    QTemporaryDir served;
    std::unique_ptr<UpdateServerProcess> server;
    // Answers package requests with status 204, which the row expects to be reported as such, with
    // nothing downloaded.
    std::unique_ptr<UpdateServerProcess> noContent;
    // Stops sending after half of the big page package's size in bytes, so a download from it
    // hangs.
    std::unique_ptr<UpdateServerProcess> stalling;
    // Serves packages with a 20 ms pause, for the second download in
    // secondCheckWaitsForTheStalledDownload.
    std::unique_ptr<UpdateServerProcess> slow;
    // nginx routes: /loop redirects to itself, /moved to the real package, /elsewhere to an ftp
    // address, and /broken answers 500.
    NginxServer nginx{"    location /loop { return 302 /loop; }\n"
                      "    location /moved { return 302 /pkg/html.bin; }\n"
                      "    location /elsewhere { return 302 ftp://127.0.0.1/html.bin; }\n"
                      "    location /broken { return 500; }\n"};
    // Kept as members because the stalling server's cut-off is taken from bigPackage's size and
    // the last test compares the saved file with firmwarePackage.
    QByteArray bigPackage;
    QByteArray firmwarePackage;
    FakeUpdateHost host;
};

void UpdateFailureTest::initTestCase()
{
    QFile styleSheet(":/qss/velk");
    QVERIFY(styleSheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(styleSheet.readAll()));
    // Stall detection is shortened to 3 s, so the stalling row and the hung download finish well
    // inside their waits. cleanupTestCase sets 30 s again.
    PsUpdateDownloader::setStallTimeout(3000);

    const QMap<QString, QByteArray> page{{"h/index.html", "new page"}, {"h/img/logo.png", "new logo"}};
    const QByteArray good = TestPackages::build("html", "2.0", page);
    // One bit of byte 300 is flipped, then the package is signed again with the main key. The
    // signature is the maker's, and only the checksum disagrees, for the "digest mismatch" row.
    QByteArray damaged = good;
    damaged[300] = char(damaged[300] ^ 0x20);
    QVERIFY(PackageWriter::resign(damaged, PackageSigner(TestPackages::mainKeys().privatePem)));
    // Same files and version, but signed with the other key pair, for the "signature by another
    // key" row.
    PackageWriter stranger("html", "2.0");
    for (auto it = page.constBegin(); it != page.constEnd(); ++it)
        stranger.addFile(it.key(), it.value());
    // 300000 random bytes make this package larger than the 128 KiB staging disk, for the
    // disk-full row. It also gives the stalling server a large file to cut off.
    bigPackage = TestPackages::build("html", "2.0", {{"h/index.html", "new page"},
                                                     {"h/blob.bin", TestPackages::randomBytes(300000, 7)}});
    firmwarePackage = TestPackages::build("firmware", "3.0",
                                          {{"f/update.bin", TestPackages::randomBytes(250000, 9)}});
    // client-old (0.9.0) is older than the installed 1.0.0. client-updater carries a c/Updater
    // file, for the row where a folder stands in the updater's place.
    const QMap<QString, QByteArray> files{
        {"html.bin", good},
        {"html-damaged.bin", damaged},
        {"html-stranger.bin", stranger.build(PackageSigner(TestPackages::otherKeys().privatePem), 1)},
        {"html-big.bin", bigPackage},
        {"firmware.bin", firmwarePackage},
        {"client-old.bin", TestPackages::build("client", "0.9.0", {{"c/velk", "old program"}})},
        {"client-updater.bin",
         TestPackages::build("client", "2.0.0", {{"c/velk", "new"}, {"c/Updater", "new updater"}})},
    };
    for (auto it = files.constBegin(); it != files.constEnd(); ++it)
        QVERIFY(TestPackages::writeFile(served.filePath(it.key()), it.value()));

    server = std::make_unique<UpdateServerProcess>(QStringList{"--packages", served.path()});
    noContent = std::make_unique<UpdateServerProcess>(
        QStringList{"--packages", served.path(), "--fail-status", "204"});
    stalling = std::make_unique<UpdateServerProcess>(
        QStringList{"--packages", served.path(), "--stall-after", QString::number(bigPackage.size() / 2)});
    slow = std::make_unique<UpdateServerProcess>(
        QStringList{"--packages", served.path(), "--pause-ms", "20"});
    // All four development server processes must start. They differ only in how they answer.
    QVERIFY(server->start() && noContent->start() && stalling->start() && slow->start());
    QString error;
    QVERIFY2(nginx.start(&error), qPrintable(error));
    // nginx serves the good html package from its own folder, which is where the /moved redirect
    // leads.
    QVERIFY(TestPackages::writeFile(nginx.packagesFolder() + "/html.bin", good));
}

void UpdateFailureTest::cleanupTestCase()
{
    PsUpdateDownloader::setStallTimeout(30000);
}

void UpdateFailureTest::init()
{
    UpdaterHandoff::resetFlags();
    deleteFolder(updatesRoot());
    deleteFolder(viewFolder());
    QFile::remove(UpdateRun::versionRecordPath());
    QVERIFY(TestPackages::writeFreshVersionRecord());  // as a fresh installation has it
    // The old page is written again each time, so the comparison with installedPage sees only this
    // row's effects.
    for (auto it = installedPage.constBegin(); it != installedPage.constEnd(); ++it)
        QVERIFY(TestPackages::writeFile(viewFolder() + "/" + it.key(), it.value()));
    // A fresh host clears the previous row's text, values and write count. The NoKey row clears
    // the key, so it is set again here.
    host = FakeUpdateHost();
    host.key = TestPackages::mainKeys().publicPem;
    host.text = conf;
    host.values = {{"version", "1.0.0"}, {"language", "en"}};
}

void UpdateFailureTest::cleanup()
{
    QFile::remove(UpdateRun::versionRecordPath());
    QVERIFY(TestPackages::writeFreshVersionRecord());  // as a fresh installation has it
    // Removes the Updater folder that the UpdaterInTheWay row creates beside the executable.
    QDir(appDir() + "/Updater").removeRecursively();
    deleteFolder(updatesRoot());
    deleteFolder(viewFolder());
}

void UpdateFailureTest::saveScreenshot(updateDlg& dialog, const QString& name)
{
    QVERIFY(QDir().mkpath(outputFolder()));
    QVERIFY(dialog.grab().toImage().save(outputFolder() + "/" + name + ".png"));
}

void UpdateFailureTest::eachFailureSaysWhyAndChangesNothing_data()
{
    QTest::addColumn<QString>("clientUrl");
    QTest::addColumn<QString>("pageUrl");
    QTest::addColumn<QString>("firmwareUrl");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("screenshot");

    // Builds package URLs on the plain development server.
    const auto at = [this](const QString& name) { return server->url("/pkg/" + name); };
    QTest::newRow("signature by another key")
        << "" << at("html-stranger.bin") << "" << Setup::None
        << "Page update failed: the package is not signed by the maker and was refused."
        << "failure";
    QTest::newRow("no key in the build")
        << "" << at("html.bin") << "" << Setup::NoKey
        << "Page update failed: this program has no update key, so the package cannot be "
           "checked and was refused."
        << "";
    QTest::newRow("digest mismatch")
        << "" << at("html-damaged.bin") << "" << Setup::None
        << "Page update failed: the package is damaged (its checksum does not match) and was "
           "refused."
        << "";
    QTest::newRow("older version")
        << at("client-old.bin") << "" << "" << Setup::None
        << "Program update failed: the package (version 0.9.0) is older than the installed "
           "version 1.0.0 and was refused."
        << "";
    QTest::newRow("HTTP 204")
        << "" << noContent->url("/pkg/html.bin") << "" << Setup::None
        << "Page update failed: the update server answered with status 204; nothing was "
           "downloaded."
        << "";
    QTest::newRow("redirect loop")
        << "" << nginx.url("/loop") << "" << Setup::None
        << "Page update failed: the update server redirected too often or to an address that "
           "is not http or https."
        << "";
    QTest::newRow("redirect to another scheme")
        << "" << nginx.url("/elsewhere") << "" << Setup::None
        << "Page update failed: the update server redirected too often or to an address that "
           "is not http or https."
        << "";
    QTest::newRow("404")
        << "" << nginx.url("/pkg/missing.bin") << "" << Setup::None
        << "Page update failed: the update server answered with status 404; nothing was "
           "downloaded."
        << "";
    QTest::newRow("500")
        << "" << nginx.url("/broken") << "" << Setup::None
        << "Page update failed: the update server answered with status 500; nothing was "
           "downloaded."
        << "";
    QTest::newRow("server stalls after half the bytes")
        << "" << stalling->url("/pkg/html-big.bin") << "" << Setup::None
        << "Page update failed: the update server sent no data for 30 seconds; the download "
           "was stopped."
        << "";
    QTest::newRow("disk full")
        << "" << at("html-big.bin") << "" << Setup::DiskFull
        << "Page update failed: the disk is full; the package could not be saved." << "";
    // The expected path uses native separators, as the dialog is expected to show it.
    QTest::newRow("locked view file, then Cancel")
        << "" << at("html.bin") << "" << Setup::LockedViewFile
        << "Page update failed: " + QDir::toNativeSeparators(viewFolder() + "/index.html")
               + " is in use by another program; the installation was cancelled and nothing "
                 "was changed."
        << "";
    // The folder named in the text is the one created by the UpdaterInTheWay setup.
    QTest::newRow("prepareUpdater fails")
        << at("client-updater.bin") << "" << "" << Setup::UpdaterInTheWay
        << "Program update failed: the updater could not be prepared ("
               + QDir::toNativeSeparators(appDir() + "/Updater")
               + "); the program update was not staged."
        << "";
    // The page installs but the firmware fails, so only the firmware failure is shown and the view
    // holds the new page.
    QTest::newRow("page installed, firmware without a keyboard")
        << "" << at("html.bin") << at("firmware.bin") << Setup::None
        << "Firmware update failed: no keyboard is connected; the firmware was not written."
        << "";
    // Only this row and the redirect row end in "Update Complete". The screenshot column names the
    // two images saved.
    QTest::newRow("everything installed") << "" << at("html.bin") << "" << Setup::None
                                          << "Update Complete" << "success";
    QTest::newRow("everything installed, through a redirect")
        << "" << nginx.url("/moved") << "" << Setup::None << "Update Complete" << "";
}

void UpdateFailureTest::eachFailureSaysWhyAndChangesNothing()
{
    QFETCH(QString, clientUrl);
    QFETCH(QString, pageUrl);
    QFETCH(QString, firmwareUrl);
    QFETCH(Setup, setup);
    QFETCH(QString, text);
    QFETCH(QString, screenshot);

    std::unique_ptr<SmallStagingDisk> disk;
    std::unique_ptr<ImmutableFile> lock;
    std::unique_ptr<CancelRetryBox> cancel;
    switch (setup) {
    case Setup::None:
        break;
    case Setup::NoKey:
        host.key.clear();
        break;
    case Setup::DiskFull:
        disk = std::make_unique<SmallStagingDisk>();
        // The row is marked skipped, not failed, where tmpfs cannot be mounted.
        if (!disk->mounted)
            QSKIP("a small file system cannot be mounted here (needs root)");
        break;
    case Setup::LockedViewFile:
        lock = std::make_unique<ImmutableFile>(viewFolder() + "/index.html");
        if (!lock->isLocked())
            QSKIP("this file system cannot make a file immutable");
        // The locked file makes the installer ask Retry or Cancel, and this object answers Cancel.
        cancel = std::make_unique<CancelRetryBox>();
        break;
    case Setup::UpdaterInTheWay:
        QVERIFY(QDir().mkpath(appDir() + "/Updater"));  // a folder where the updater goes
        break;
    }
    // The offered kinds follow from which URLs the row gives. A row names its kinds only through
    // its URLs.
    QStringList kinds;
    if (!clientUrl.isEmpty())
        kinds << "client";
    if (!pageUrl.isEmpty())
        kinds << "html";
    if (!firmwareUrl.isEmpty())
        kinds << "firmware";

    updateDlg dialog(host);
    dialog.setUpdateInfo(QJsonObject{{"type", "0"}, {"clientPackage", clientUrl},
                                     {"devicePackage", pageUrl}, {"firmwarePackage", firmwareUrl}},
                         kinds);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.findChild<QPushButton*>("uninstallButton")->click();
    auto* label = dialog.findChild<QLabel*>("lb_install");
    // settled is waited for, up to 30 s, so that the label is compared once, after the whole run
    // has ended.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.run().settled(), 30000);
    QCOMPARE(label->text(), text);
    auto* retry = dialog.findChild<QPushButton*>("retryButton");
    auto* close = dialog.findChild<QPushButton*>("closeButton");
    QVERIFY(close->isVisible());
    if (!screenshot.isEmpty())
        saveScreenshot(dialog, screenshot);
    // The locked-file row must have shown its Retry/Cancel box exactly once.
    if (cancel)
        QCOMPARE(cancel->answered, 1);
    // The lock is released before the checks below and before cleanup deletes the view folder.
    lock.reset();

    // The user's settings are untouched, and nothing was staged for the Updater.
    QCOMPARE(host.text, QString(conf));
    QCOMPARE(host.writes, 0);
    QVERIFY(!UpdaterHandoff::updateReady());
    QVERIFY(!QFileInfo::exists(UpdaterHandoff::stagedClientFolder()));
    QVERIFY(!QFileInfo::exists(kindFolder("html") + "ready"));
    // The success path checks that Retry is hidden and the view holds the new page, then stops.
    if (text == "Update Complete") {
        QVERIFY(!retry->isVisible());
        QCOMPARE(TestPackages::readTree(viewFolder()),
                 (QMap<QString, QByteArray>{{"index.html", "new page"}, {"img/logo.png", "new logo"}}));
        return;
    }
    QVERIFY(retry->isVisible());
    // The firmware row installed the page before it failed, so its view folder is not compared
    // with the old page.
    if (firmwareUrl.isEmpty())
        QCOMPARE(TestPackages::readTree(viewFolder()), installedPage);
    // Close works after a failure.
    close->click();
    QTRY_VERIFY(dialog.isHidden());
}

// The first check's download hangs halfway; the second check replaces it. The second
// download may only start once the first one's thread is gone, so the package file has one
// writer and ends up byte for byte as served (the firmware package stays on disk, verified,
// for recovery).
void UpdateFailureTest::secondCheckWaitsForTheStalledDownload()
{
    // The first dialog downloads firmware from the stalling server and the second from the slow
    // one, so the second download is still running while anything left of the first could write.
    const QJsonObject stalled{{"type", "0"}, {"firmwarePackage", stalling->url("/pkg/firmware.bin")}};
    const QJsonObject paced{{"type", "0"}, {"firmwarePackage", slow->url("/pkg/firmware.bin")}};
    auto first = std::make_unique<updateDlg>(host);
    first->setUpdateInfo(stalled, {"firmware"});
    first->findChild<QPushButton*>("uninstallButton")->click();
    const QString partial = kindFolder("firmware") + "firmware.bin.download";
    // A non-empty .download file shows the first download has begun writing before its dialog is
    // destroyed.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(partial).size() > 0, 10000);

    first.reset();  // as the next check does with the previous dialog
    updateDlg second(host);
    second.setUpdateInfo(paced, {"firmware"});
    second.findChild<QPushButton*>("uninstallButton")->click();
    // The firmware step ends with NoKeyboard, the same reason the firmware row shows with this
    // host, after the package was saved.
    QTRY_VERIFY_WITH_TIMEOUT(second.run().settled(), 20000);
    QCOMPARE(second.run().failure("firmware").reason, UpdateFailure::Reason::NoKeyboard);
    // The saved verified.package is compared byte for byte with the served firmware package.
    QCOMPARE(TestPackages::readFile(kindFolder("firmware") + "verified.package"), firmwarePackage);
}

ZQA_TEST_CLASS(UpdateFailureTest)
#include "updatefailuretest.moc"
