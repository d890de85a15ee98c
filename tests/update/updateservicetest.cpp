// Update checks asked for while a page package is installed: the installation waits on a
// locked file and asks the user, and meanwhile a second check (the page's "check for updates",
// the start-up check) is refused, never started inside the first: one installation, the same
// dialog brought to the front, nothing of the page lost. Once the installation has ended a check
// runs again.
#include "fakeupdatehost.h"
#include "immutablefile.h"
#include "logcapture.h"
#include "testpackages.h"
#include "update/pagepackageinstaller.h"
#include "update/updatecheck.h"
#include "update/updatedlg.h"
#include "update/updaterhandoff.h"
#include "update/updaterun.h"
#include "update/updateservice.h"
#include "update/updatestaging.h"
#include "updateserverprocess.h"
#include "zqa_test.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString viewFolder()
{
    return QCoreApplication::applicationDirPath() + "/view";
}

const QMap<QString, QByteArray> installedPage{{"index.html", "old page"},
                                              {"xml/profile1.xml", "<profile>mine</profile>"}};

// The installer's Retry/Cancel box, once it is up.
QMessageBox* retryBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box && box->isVisible() && box->button(QMessageBox::Retry))
            return box;
    }
    return nullptr;
}

} // namespace

class UpdateServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void secondCheckDuringPageInstallIsRefused();

private:
    bool check(UpdateService& service);

    QTemporaryDir folder;
    std::unique_ptr<UpdateServerProcess> server;
    FakeUpdateHost host;
};

void UpdateServiceTest::init()
{
    UpdaterHandoff::resetFlags();
    deleteFolder(updatesRoot());
    deleteFolder(viewFolder());
    QFile::remove(UpdateRun::versionRecordPath());
    QVERIFY(TestPackages::writeFreshVersionRecord());
    for (auto it = installedPage.constBegin(); it != installedPage.constEnd(); ++it)
        QVERIFY(TestPackages::writeFile(viewFolder() + "/" + it.key(), it.value()));
    const QByteArray package = TestPackages::build(
        "html", "2.0", {{"h/index.html", "new page"}, {"h/img/logo.png", "new logo"}});
    QVERIFY(TestPackages::writeFile(folder.filePath("packages/html.bin"), package));
    // The answer is read at every request, so it can name the server's own port.
    server = std::make_unique<UpdateServerProcess>(QStringList{
        "--packages", folder.filePath("packages"), "--upgrade", folder.filePath("answer.json")});
    QVERIFY(server->start());
    QVERIFY(TestPackages::writeFile(
        folder.filePath("answer.json"),
        QStringLiteral(R"({"code":0,"ret":{"type":"0","deployment":"html","devicePackage":"%1"}})")
            .arg(server->url("/pkg/html.bin"))
            .toUtf8()));
    host = FakeUpdateHost();
    host.key = TestPackages::mainKeys().publicPem;
    host.values = {{"version", "1.0.0"}, {"language", "en"}};
}

void UpdateServiceTest::cleanup()
{
    server.reset();
    QFile::remove(UpdateRun::versionRecordPath());
    QVERIFY(TestPackages::writeFreshVersionRecord());
    deleteFolder(updatesRoot());
    deleteFolder(viewFolder());
}

bool UpdateServiceTest::check(UpdateService& service)
{
    return service.check(server->url(QString()), QString(), QString(), "1.0.0", true);
}

void UpdateServiceTest::secondCheckDuringPageInstallIsRefused()
{
    ImmutableFile lock(viewFolder() + "/index.html");
    if (!lock.isLocked())
        QSKIP("this file system cannot make a file immutable");
    LogCapture log;
    UpdateService service(host);
    QVERIFY(check(service));
    QTRY_VERIFY_WITH_TIMEOUT(service.currentCheck()->dialog()
                                 && service.currentCheck()->dialog()->isVisible(),
                             10000);
    UpdateCheck* first = service.currentCheck();
    QPointer<updateDlg> dialog = first->dialog();
    dialog->findChild<QPushButton*>("uninstallButton")->click();

    // The installer waits for the locked file and then asks.
    QTRY_VERIFY_WITH_TIMEOUT(retryBox(), 20000);
    QVERIFY(PagePackageInstaller::isInstalling());
    QCOMPARE(dialog->run().state("html"), UpdateRun::State::Installing);
    const int requestsBefore = server->requests().size();

    // The second check: refused at once, the running check and its dialog stay.
    QVERIFY(!check(service));
    QVERIFY(log.text().contains("Update Info: no check while a page package is installed"));
    QCOMPARE(service.currentCheck(), first);
    QVERIFY(!dialog.isNull());
    QVERIFY(dialog->isVisible());
    QTest::qWait(200);  // a check that went out anyway would have reached the server by now
    QCOMPARE(server->requests().size(), requestsBefore);
    QVERIFY(PagePackageInstaller::isInstalling());

    // The user frees the file and retries: the one installation ends, the page whole.
    lock.unlock();
    retryBox()->button(QMessageBox::Retry)->click();
    QTRY_COMPARE_WITH_TIMEOUT(dialog->run().state("html"), UpdateRun::State::Installed, 20000);
    QVERIFY(!PagePackageInstaller::isInstalling());
    QCOMPARE(host.pageReloads, 1);
    QCOMPARE(TestPackages::readTree(viewFolder()),
             (QMap<QString, QByteArray>{{"index.html", "new page"},
                                        {"img/logo.png", "new logo"},
                                        {"xml/profile1.xml", "<profile>mine</profile>"}}));
    QCOMPARE(log.text().count("Update Info: page package installed"), 1);

    // Now a check runs again, with a dialog of its own.
    QVERIFY(check(service));
    QVERIFY(service.currentCheck() != first);
    QTRY_VERIFY(dialog.isNull());
}

ZQA_TEST_CLASS(UpdateServiceTest)
#include "updateservicetest.moc"
