// The update dialog's download, resume and installation against a web server we did not
// write: Debian's nginx, started here on loopback with a configuration of its own, serving
// the same package files as the development server.
#include "fakeupdatehost.h"
#include "nginxserver.h"
#include "testpackages.h"
#include "update/updatedlg.h"
#include "update/updaterun.h"
#include "update/updatestaging.h"
#include "zqa_test.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

class NginxDownloadTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void resumedPagePackageInstalls();

private:
    NginxServer nginx;
    QByteArray htmlPackage;
    QMap<QString, QByteArray> pageFiles;
};

void NginxDownloadTest::initTestCase()
{
    pageFiles = {{"index.html", "served by nginx"},
                 {"img/blob.bin", TestPackages::randomBytes(400000, 11)}};
    QMap<QString, QByteArray> stored;
    for (auto it = pageFiles.constBegin(); it != pageFiles.constEnd(); ++it)
        stored.insert("h/" + it.key(), it.value());
    htmlPackage = TestPackages::build("html", "5.0", stored);
    QVERIFY(htmlPackage.size() > 3 * 102400);
    QString error;
    QVERIFY2(nginx.start(&error), qPrintable(error));
    QVERIFY(TestPackages::writeFile(nginx.packagesFolder() + "/html.bin", htmlPackage));
}

void NginxDownloadTest::cleanupTestCase()
{
    QFile::remove(UpdateRun::versionRecordPath());
    QVERIFY(TestPackages::writeFreshVersionRecord());  // as a fresh installation has it
    deleteFolder(updatesRoot());
    deleteFolder(QCoreApplication::applicationDirPath() + "/view");
}

void NginxDownloadTest::resumedPagePackageInstalls()
{
    deleteFolder(updatesRoot());
    QFile::remove(UpdateRun::versionRecordPath());
    QVERIFY(TestPackages::writeFreshVersionRecord());  // as a fresh installation has it
    const QString view = QCoreApplication::applicationDirPath() + "/view";
    deleteFolder(view);
    // Two and a half blocks from an earlier, interrupted download: two are kept and resumed.
    QVERIFY(TestPackages::writeFile(kindFolder("html") + "html.bin.download", htmlPackage.left(256000)));

    FakeUpdateHost host;
    host.key = TestPackages::mainKeys().publicPem;
    updateDlg dialog(host);
    dialog.setUpdateInfo(QJsonObject{{"type", "0"}, {"devicePackage", nginx.url("/pkg/html.bin")}},
                         {"html"});
    dialog.show();
    dialog.findChild<QPushButton*>("uninstallButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(dialog.findChild<QLabel*>("lb_install")->text(),
                              QString("Update Complete"), 20000);
    QCOMPARE(TestPackages::readTree(view), pageFiles);
    // nginx answered the resumed range with its partial content.
    QTRY_VERIFY(nginx.accessLog().contains("\"GET /pkg/html.bin HTTP/1.1\" 206 "
                                     + QString::number(htmlPackage.size() - 204800)));
}

ZQA_TEST_CLASS(NginxDownloadTest)
#include "nginxdownloadtest.moc"
