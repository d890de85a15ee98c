// The client version in conf.xml follows what is installed: the program stages a client
// package with its version beside it, and only the Updater, once it has put the files in
// place, records that version. An Updater that fails leaves the old version, and the next
// check, which names it, is offered the update again; after a good update the check names
// the new version and the service has nothing more to offer.
#include "fakeupdatehost.h"
#include "immutablefile.h"
#include "testpackages.h"
#include "update/updatecheck.h"
#include "update/updatedlg.h"
#include "updateserverprocess.h"
#include "zqa_test.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

const QByteArray oldConf =
    "<?xml version=\"1.0\"?>\n<root>\n\t<client version=\"1.0.0\" language=\"en\" />\n"
    "\t<settings autostart=\"1\" />\n</root>\n";

QString clientVersionIn(const QByteArray& conf)
{
    const QRegularExpression pattern("<client version=\"([^\"]*)\"");
    return pattern.match(QString::fromUtf8(conf)).captured(1);
}

} // namespace

class UpdaterVersionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void versionRecordedOnlyAfterTheFilesAreInPlace_data();
    void versionRecordedOnlyAfterTheFilesAreInPlace();

private:
    QTemporaryDir served;
    std::unique_ptr<UpdateServerProcess> server;
};

void UpdaterVersionTest::initTestCase()
{
    const QByteArray offer = "{\"code\":0,\"ret\":{\"type\":\"0\",\"deployment\":\"client\","
                             "\"clientPackage\":\"http://127.0.0.1:9/pkg/client.bin\"}}";
    QVERIFY(TestPackages::writeFile(served.filePath("upgrade.json"), offer));
    server = std::make_unique<UpdateServerProcess>(
        QStringList{"--upgrade", served.filePath("upgrade.json"), "--latest-version", "2.0.0"});
    QVERIFY(server->start());
}

void UpdaterVersionTest::versionRecordedOnlyAfterTheFilesAreInPlace_data()
{
    QTest::addColumn<bool>("updaterFails");
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<bool>("offeredAgain");
    QTest::newRow("Updater cannot replace a file") << true << "1.0.0" << true;
    QTest::newRow("Updater applies the package") << false << "2.0.0" << false;
}

void UpdaterVersionTest::versionRecordedOnlyAfterTheFilesAreInPlace()
{
    QFETCH(bool, updaterFails);
    QFETCH(QString, recorded);
    QFETCH(bool, offeredAgain);

    // An application directory of its own with the real Updater and a staged client.
    QTemporaryDir app;
    const QString updater = app.filePath("Updater");
    QVERIFY(QFile::copy(QStringLiteral(ZQA_APP_DIR "/Updater"), updater));
    QVERIFY(TestPackages::writeFile(app.filePath("velk"), "#!/bin/sh\nexit 0\n"));
    QVERIFY(TestPackages::writeFile(app.filePath("Resources/profiles/conf.xml"), oldConf));
    QVERIFY(TestPackages::writeFile(app.filePath("tupdates/client/ready/velk"),
                                    "#!/bin/sh\nexit 0\n# new\n"));
    QVERIFY(TestPackages::writeFile(app.filePath("tupdates/client/staged-version"), "2.0.0"));
    std::unique_ptr<ImmutableFile> lock;
    if (updaterFails) {
        lock = std::make_unique<ImmutableFile>(app.filePath("velk"));
        if (!lock->isLocked())
            QSKIP("this file system cannot make a file immutable");
    }
    QProcess run;
    run.start(updater, {"-update"});
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), updaterFails ? 1 : 0);
    lock.reset();

    const QByteArray conf = TestPackages::readFile(app.filePath("Resources/profiles/conf.xml"));
    QCOMPARE(clientVersionIn(conf), recorded);
    QVERIFY2(conf.contains("<settings autostart=\"1\""), conf.constData());  // the rest is kept

    // The next check names the version conf.xml holds.
    FakeUpdateHost host;
    host.values = {{"version", clientVersionIn(conf)}};
    UpdateCheck check(host);
    bool offered = false;
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [&offered] {
        if (auto* dialog = qobject_cast<updateDlg*>(QApplication::activeModalWidget())) {
            offered = dialog->offeredKinds() == QStringList{"client"};
            dialog->reject();
        }
    });
    watcher.start(20);
    QSignalSpy found(&check, &UpdateCheck::FindNewVersion);
    const int requestsBefore = server->requests().size();
    check.doCheckUpdate(server->url(QString()), QString(), QString(), host.values.value("version"),
                        false);
    QTRY_VERIFY_WITH_TIMEOUT(server->requests().size() == requestsBefore + 1, 10000);
    QVERIFY(server->requests().last().contains("&version=" + host.values.value("version") + " "));
    QTRY_COMPARE_WITH_TIMEOUT(found.count(), offeredAgain ? 1 : 0, 5000);
    QTest::qWait(200);
    QCOMPARE(offered, offeredAgain);
    QCOMPARE(found.count(), offeredAgain ? 1 : 0);
}

ZQA_TEST_CLASS(UpdaterVersionTest)
#include "updaterversiontest.moc"
