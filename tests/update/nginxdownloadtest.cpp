// The update dialog's download, resume and installation against a web server we did not
// write: Debian's nginx, started here on loopback with a configuration of its own, serving
// the same package files as the development server.
#include "fakeupdatehost.h"
#include "testpackages.h"
#include "update/updatedlg.h"
#include "update/updatestaging.h"
#include "zqa_test.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QString nginxProgram()
{
    const QString found = QStandardPaths::findExecutable("nginx");
    return found.isEmpty() ? QStandardPaths::findExecutable("nginx", {"/usr/sbin"}) : found;
}

} // namespace

class NginxDownloadTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void resumedPagePackageInstalls();

private:
    QString url(const QString& path) const
    {
        return QString("http://127.0.0.1:%1%2").arg(port).arg(path);
    }
    QString accessLog() const;

    QTemporaryDir work;
    QProcess nginx;
    quint16 port = 0;
    QByteArray htmlPackage;
    QMap<QString, QByteArray> pageFiles;
};

void NginxDownloadTest::initTestCase()
{
    const QString program = nginxProgram();
    if (program.isEmpty())
        QFAIL("nginx is not installed (script/bootstrap installs nginx-light)");
    pageFiles = {{"index.html", "served by nginx"},
                 {"img/blob.bin", TestPackages::randomBytes(400000, 11)}};
    QMap<QString, QByteArray> stored;
    for (auto it = pageFiles.constBegin(); it != pageFiles.constEnd(); ++it)
        stored.insert("h/" + it.key(), it.value());
    htmlPackage = TestPackages::build("html", "5.0", stored);
    QVERIFY(htmlPackage.size() > 3 * 102400);
    QVERIFY(TestPackages::writeFile(work.filePath("packages/html.bin"), htmlPackage));
    for (const char* folder : {"logs", "temp/body", "temp/proxy", "temp/fastcgi", "temp/uwsgi", "temp/scgi"})
        QVERIFY(QDir().mkpath(work.filePath(folder)));
    port = freePort();
    const QString conf = QString(
        "daemon off;\nmaster_process off;\nworker_processes 1;\npid %1/nginx.pid;\n"
        "error_log %1/logs/error.log;\nevents { worker_connections 32; }\n"
        "http {\n  access_log %1/logs/access.log;\n  client_body_temp_path %1/temp/body;\n"
        "  proxy_temp_path %1/temp/proxy;\n  fastcgi_temp_path %1/temp/fastcgi;\n"
        "  uwsgi_temp_path %1/temp/uwsgi;\n  scgi_temp_path %1/temp/scgi;\n"
        "  server {\n    listen 127.0.0.1:%2;\n    location /pkg/ { alias %1/packages/; }\n  }\n}\n")
        .arg(work.path()).arg(port);
    QVERIFY(TestPackages::writeFile(work.filePath("nginx.conf"), conf.toUtf8()));
    nginx.setProcessChannelMode(QProcess::ForwardedChannels);
    nginx.start(program, {"-p", work.path(), "-c", work.filePath("nginx.conf"), "-e",
                          work.filePath("logs/error.log")});
    QVERIFY(nginx.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(
        [this] {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            return socket.waitForConnected(200);
        }(),
        10000);
}

void NginxDownloadTest::cleanupTestCase()
{
    nginx.terminate();
    if (!nginx.waitForFinished(5000)) {
        nginx.kill();
        nginx.waitForFinished(5000);
    }
    deleteFolder(updatesRoot());
    deleteFolder(QCoreApplication::applicationDirPath() + "/view");
}

QString NginxDownloadTest::accessLog() const
{
    QFile file(work.filePath("logs/access.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void NginxDownloadTest::resumedPagePackageInstalls()
{
    deleteFolder(updatesRoot());
    const QString view = QCoreApplication::applicationDirPath() + "/view";
    deleteFolder(view);
    // Two and a half blocks from an earlier, interrupted download: two are kept and resumed.
    QVERIFY(TestPackages::writeFile(kindFolder("html") + "html.bin.download", htmlPackage.left(256000)));

    FakeUpdateHost host;
    host.key = TestPackages::mainKeys().publicPem;
    updateDlg dialog(host);
    dialog.setUpdateInfo(QJsonObject{{"type", "0"}, {"devicePackage", url("/pkg/html.bin")}},
                         {"html"});
    dialog.show();
    dialog.findChild<QPushButton*>("uninstallButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.result() == QDialog::Accepted, 20000);
    QCOMPARE(TestPackages::readTree(view), pageFiles);
    // nginx answered the resumed range with its partial content.
    QTRY_VERIFY(accessLog().contains("\"GET /pkg/html.bin HTTP/1.1\" 206 "
                                     + QString::number(htmlPackage.size() - 204800)));
}

ZQA_TEST_CLASS(NginxDownloadTest)
#include "nginxdownloadtest.moc"
