// PsUpdateDownloader against the development server: resuming from whole 100 KiB blocks, 416,
// dropped connections, servers that ignore ranges or omit the length, failing statuses,
// proxies, an untrusted certificate, a download ended half-way, clean-up of loose files and two
// kinds at once.
#include "downloadprobe.h"
#include "logcapture.h"
#include "testpackages.h"
#include "update/psupdatedownloader.h"
#include "update/updatestaging.h"
#include "updateserverprocess.h"
#include "zqa_test.h"

#include <QDir>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Four whole 102400-byte blocks, 409600 bytes. A leftover download of this size loses nothing when
// cut to whole blocks, so the resume asks for bytes=409600-, which starts just past the package's
// last byte.
constexpr int exactSize = 4 * 102400;

// Gives -1 for a missing file, so the tests can tell a removed file from an empty one. The checks
// written as <= 0 accept either.
qint64 sizeOf(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : -1;
}

// The application-wide proxy for one test; the earlier one comes back afterwards.
class ApplicationProxy
{
public:
    // The current application proxy is read in the initializer before the new one is set, and that
    // value is what the destructor puts back. In followsProxySettings the guard is declared before
    // the probe, so the download is destroyed before the proxy is restored.
    explicit ApplicationProxy(const QNetworkProxy& proxy) : earlier(QNetworkProxy::applicationProxy())
    {
        QNetworkProxy::setApplicationProxy(proxy);
    }
    ~ApplicationProxy() { QNetworkProxy::setApplicationProxy(earlier); }

private:
    QNetworkProxy earlier;
};

// OpenSSL's test server on a free loopback port with a self-signed certificate, serving the
// files of folder over https; 0 when it does not come up.
quint16 startTlsServer(QProcess& server, const QString& folder)
{
    // Key and certificate are written into the served folder itself, so they go away with that
    // temporary directory.
    const QString key = folder + "/tls.key";
    const QString certificate = folder + "/tls.pem";
    QProcess request;
    request.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                              "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
                              "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                              key, "-out", certificate});
    // Allows up to 10 s for key generation. A timeout or a non-zero exit gives 0, which the caller
    // reports as the server not starting.
    if (!request.waitForFinished(10000) || request.exitCode() != 0)
        return 0;
    server.setWorkingDirectory(folder);
    // Port 0 lets the system pick a free port. With -WWW, s_server answers GET requests with files
    // relative to the working directory set just above, so /client.bin maps to folder/client.bin.
    server.start("openssl", {"s_server", "-accept", "127.0.0.1:0", "-cert", certificate, "-key",
                             key, "-WWW"});
    // s_server prints an ACCEPT line with the address once it listens, and the port is taken from
    // that line.
    static const QRegularExpression acceptLine("ACCEPT 127\\.0\\.0\\.1:(\\d+)");
    QByteArray output;
    // Output is gathered across reads because the line may arrive in pieces, and the whole buffer
    // is matched again each time. Five seconds without output ends the wait with 0.
    while (server.waitForReadyRead(5000)) {
        output += server.readAllStandardOutput();
        const QRegularExpressionMatch match = acceptLine.match(QString::fromUtf8(output));
        if (match.hasMatch())
            return quint16(match.captured(1).toUInt());
    }
    return 0;
}

} // namespace

// Each test starts from an empty updates root, because init deletes it, and talks to its own
// server process. The packages, blob and key are built once in initTestCase and shared by every
// test.
class PsUpdateDownloaderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void packageNameFromUrl_data();
    void packageNameFromUrl();
    void resumesFromWholeBlock_data();
    void resumesFromWholeBlock();
    void fileTooLargeToResumeStartsOver();
    void rangeNotSatisfiableUnpacksAtOnce();
    void droppedConnectionThenSecondDownloaderCompletes();
    void serverIgnoringRangeStartsOver();
    void replyWithoutLengthCompletesAtEnd();
    void statusOutsideAcceptedAbortsReply_data();
    void statusOutsideAcceptedAbortsReply();
    void followsProxySettings_data();
    void followsProxySettings();
    void untrustedCertificateFails();
    void endedHalfWayKeepsWhatArrived();
    void removesLooseFilesOnlyInItsFolders();
    void twoKindsDownloadAtOnce();
    void urlNamedLikeUnpackingFolderInstalls_data();
    void urlNamedLikeUnpackingFolderInstalls();

private:
    QString packageUrl(UpdateServerProcess& server, const QString& name) const;
    void expectClientTree();

    // Holds client.bin, html.bin and exact.bin. This is the folder the servers here serve through
    // --packages, except in urlNamedLikeUnpackingFolderInstalls, which serves its own folder.
    QTemporaryDir packages;
    QByteArray clientPackage;
    QByteArray htmlPackage;
    // Kept so expectClientTree can compare the unpacked bin/velk against it.
    QByteArray blob;
    // The public key of TestPackages::mainKeys(), which signs every package built here. Each probe
    // is given it to check the package.
    QByteArray key;
};

void PsUpdateDownloaderTest::initTestCase()
{
    key = TestPackages::mainKeys().publicPem;
    // 400000 random bytes with seed 3 do not compress. That keeps the client package above three
    // blocks, as checked below, so each resumesFromWholeBlock row still has bytes left to fetch.
    blob = TestPackages::randomBytes(400000, 3);
    clientPackage = TestPackages::build("client", "4.0",
                                        {{"c/bin/velk", blob}, {"c/readme.txt", "client"}});
    htmlPackage = TestPackages::build("html", "4.1",
                                      {{"h/view/index.html", TestPackages::randomBytes(150000, 4)}});
    // buildOfSize gives an empty array when no length fits, and this size comparison catches that
    // before any test relies on the package.
    const QByteArray exact = TestPackages::buildOfSize("client", "4.2", exactSize);
    QCOMPARE(exact.size(), exactSize);
    // If the package were not above 307200 bytes, the "exactly three blocks" row would keep the
    // whole package.
    QVERIFY(clientPackage.size() > 3 * 102400);
    QVERIFY(TestPackages::writeFile(packages.filePath("client.bin"), clientPackage));
    QVERIFY(TestPackages::writeFile(packages.filePath("html.bin"), htmlPackage));
    QVERIFY(TestPackages::writeFile(packages.filePath("exact.bin"), exact));
}

void PsUpdateDownloaderTest::init()
{
    // Removing the whole updates root clears leftover downloads, unpacked trees and loose files
    // from an earlier test.
    deleteFolder(updatesRoot());
}

void PsUpdateDownloaderTest::cleanupTestCase()
{
    deleteFolder(updatesRoot());
}

QString PsUpdateDownloaderTest::packageUrl(UpdateServerProcess& server, const QString& name) const
{
    // The server maps /pkg/<name> to the file of that name in its --packages folder, as the
    // request lines checked below show.
    return server.url("/pkg/" + name);
}

void PsUpdateDownloaderTest::expectClientTree()
{
    // The package stores these files under c/, yet the ready folder is expected to hold them
    // without that first folder.
    const QMap<QString, QByteArray> expected{{"bin/velk", blob}, {"readme.txt", "client"}};
    QCOMPARE(TestPackages::readTree(kindFolder("client") + "ready"), expected);
    // After a successful unpack the downloaded file is expected to be gone.
    QVERIFY(!QFileInfo::exists(kindFolder("client") + "client.bin.download"));
}

void PsUpdateDownloaderTest::packageNameFromUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("pattern");
    // The query is cut off before the last segment is taken, so the slash inside x=/y does not
    // split the path.
    QTest::newRow("last segment before query")
        << "http://h:80/pkg/client123.bin?v=2&x=/y" << "^client123\\.bin\\.download$";
    QTest::newRow("last segment at end") << "http://h/a/b/html.bin" << "^html\\.bin\\.download$";
    // When the URL has no last segment, a generated tupdate- name with digits is used instead.
    QTest::newRow("trailing slash") << "http://h/pkg/" << "^tupdate-\\d+\\.download$";
    // Never the name of an unpacking folder, nor of the folder itself or its parent.
    QTest::newRow("ready") << "http://h/pkg/ready" << "^ready\\.download$";
    QTest::newRow("temp") << "http://h/pkg/temp?x=1" << "^temp\\.download$";
    QTest::newRow("dot dot") << "http://h/pkg/.." << "^\\.\\.\\.download$";
}

void PsUpdateDownloaderTest::packageNameFromUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, pattern);
    const QString name = PsUpdateDownloader::packageNameFromUrl(url);
    // On a mismatch the message shows the name that was produced.
    QVERIFY2(QRegularExpression(pattern).match(name).hasMatch(), qPrintable(name));
}

void PsUpdateDownloaderTest::resumesFromWholeBlock_data()
{
    QTest::addColumn<int>("existing");
    QTest::addColumn<int>("kept");
    // Leftovers are cut down to whole 102400-byte blocks. 256000 keeps 2 × 102400 = 204800, 307200
    // is exactly three blocks and keeps everything, and 50000 is under one block and keeps 0.
    QTest::newRow("two and a half blocks") << 256000 << 204800;
    QTest::newRow("exactly three blocks") << 307200 << 307200;
    QTest::newRow("less than one block") << 50000 << 0;
}

void PsUpdateDownloaderTest::resumesFromWholeBlock()
{
    QFETCH(int, existing);
    QFETCH(int, kept);
    const QString localPath = kindFolder("client") + "client.bin.download";
    QVERIFY(TestPackages::writeFile(localPath, clientPackage.left(existing)));
    UpdateServerProcess server({"--packages", packages.path()});
    QVERIFY(server.start());

    DownloadProbe probe(packageUrl(server, "client.bin"), "client", key);
    // The cutting happens when the downloader is built, before start().
    QCOMPARE(probe.downloader->receivedByteCount(), kept);
    // When nothing is kept, the file is removed rather than left empty.
    QCOMPARE(sizeOf(localPath), kept == 0 ? -1 : qint64(kept));
    probe.start();
    QTRY_VERIFY(probe.settled());
    QCOMPARE(probe.unpressed, QStringList{"4.0"});
    QCOMPARE(probe.finished, 1);
    const qint64 rest = clientPackage.size() - kept;
    // The last progress report counts only this reply. With 204800 kept, it reports the package
    // size minus 204800 as both received and total.
    QCOMPARE(probe.parts.last(), qMakePair(rest, rest));
    // Exactly one request is made, and its range starts at the kept count; that is bytes=0- when
    // nothing was kept.
    QCOMPARE(server.requests(),
             QStringList{QString("request GET /pkg/client.bin range=bytes=%1-").arg(kept)});
    expectClientTree();
}

void PsUpdateDownloaderTest::fileTooLargeToResumeStartsOver()
{
    const QString localPath = kindFolder("client") + "client.bin.download";
    // The file is grown from one byte to 2147483647 bytes, the largest 32-bit int. A file this
    // large is expected to be dropped entirely, with a count of 0, rather than cut to whole
    // blocks.
    QVERIFY(TestPackages::writeFile(localPath, "x"));
    QFile sparse(localPath);
    QVERIFY(sparse.resize(2147483647));  // sparse: no real disk use

    // The URL is never fetched, because every check comes before any start().
    DownloadProbe probe("http://127.0.0.1:9/pkg/client.bin", "client", key);
    QCOMPARE(probe.downloader->receivedByteCount(), 0);
    QVERIFY(!QFileInfo::exists(localPath));
}

void PsUpdateDownloaderTest::rangeNotSatisfiableUnpacksAtOnce()
{
    QFile exact(packages.filePath("exact.bin"));
    QVERIFY(exact.open(QIODevice::ReadOnly));
    // The leftover file already holds the complete package, four whole blocks. Nothing is cut, and
    // the range asked for starts past its end.
    QVERIFY(TestPackages::writeFile(kindFolder("client") + "exact.bin.download", exact.readAll()));
    UpdateServerProcess server({"--packages", packages.path()});
    QVERIFY(server.start());

    DownloadProbe probe(packageUrl(server, "exact.bin"), "client", key);
    QCOMPARE(probe.downloader->receivedByteCount(), exactSize);
    probe.start();
    QTRY_VERIFY(probe.settled());
    QCOMPARE(probe.unpressed, QStringList{"4.2"});
    // No transfer completes, so no finished report is expected, yet the package already on disk is
    // unpacked as version 4.2.
    QCOMPARE(probe.finished, 0);
    QVERIFY(probe.parts.isEmpty());  // the 416 answer's own body is never taken as package data
    QCOMPARE(server.requests(),
             QStringList{QString("request GET /pkg/exact.bin range=bytes=%1-").arg(exactSize)});
}

void PsUpdateDownloaderTest::droppedConnectionThenSecondDownloaderCompletes()
{
    const QString localPath = kindFolder("client") + "client.bin.download";
    {
        // The inner scope ends the first probe and this server before the file is measured and
        // before the second downloader opens it. This server stops after 250000 bytes.
        UpdateServerProcess dropping({"--packages", packages.path(), "--drop-after", "250000"});
        QVERIFY(dropping.start());
        DownloadProbe first(packageUrl(dropping, "client.bin"), "client", key);
        first.start();
        QTRY_VERIFY(first.settled());
        QCOMPARE(first.failed, 1);
        QVERIFY(first.unpressed.isEmpty());
    }
    // Everything received before the drop stays on disk, uncut, until the next downloader is
    // built.
    QCOMPARE(sizeOf(localPath), qint64(250000));

    UpdateServerProcess server({"--packages", packages.path()});
    QVERIFY(server.start());
    DownloadProbe second(packageUrl(server, "client.bin"), "client", key);
    // 250000 bytes hold two whole blocks, so the second downloader keeps 204800 and asks from
    // there.
    QCOMPARE(second.downloader->receivedByteCount(), 204800);
    second.start();
    QTRY_VERIFY(second.settled());
    QCOMPARE(second.unpressed, QStringList{"4.0"});
    QCOMPARE(server.requests(), QStringList{"request GET /pkg/client.bin range=bytes=204800-"});
    expectClientTree();
}

void PsUpdateDownloaderTest::serverIgnoringRangeStartsOver()
{
    // The 256000 bytes are cut to 204800, which is the range start on the request line checked
    // below.
    QVERIFY(TestPackages::writeFile(kindFolder("client") + "client.bin.download", clientPackage.left(256000)));
    UpdateServerProcess server({"--packages", packages.path(), "--ignore-range"});
    QVERIFY(server.start());

    DownloadProbe probe(packageUrl(server, "client.bin"), "client", key);
    probe.start();
    QTRY_VERIFY(probe.settled());
    QCOMPARE(probe.unpressed, QStringList{"4.0"});
    // The server ignores the range and sends the whole package, so the download starts over from
    // byte 0. The last report is the full size, and the tree checked below shows the kept bytes
    // were not placed in front of it.
    QCOMPARE(probe.parts.last(), qMakePair(qint64(clientPackage.size()),
                                           qint64(clientPackage.size())));
    QCOMPARE(server.requests(), QStringList{"request GET /pkg/client.bin range=bytes=204800-"});
    expectClientTree();
}

void PsUpdateDownloaderTest::replyWithoutLengthCompletesAtEnd()
{
    // The pause makes the body arrive in two parts, the first with an unknown total.
    UpdateServerProcess server({"--packages", packages.path(), "--no-length", "--pause-ms", "120"});
    QVERIFY(server.start());

    DownloadProbe probe(packageUrl(server, "client.bin"), "client", key);
    probe.start();
    QTRY_VERIFY(probe.settled());
    QCOMPARE(probe.unpressed, QStringList{"4.0"});
    QCOMPARE(probe.finished, 1);
    QVERIFY(probe.parts.size() >= 2);
    // The first report carries -1 as its total because the reply has no length, and it arrives
    // before the whole package has.
    QCOMPARE(probe.parts.first().second, qint64(-1));
    QVERIFY(probe.parts.first().first < clientPackage.size());
    expectClientTree();
}

// Every status that carries no package fails the download with that status named, the
// same way for a redirect without a place to go, a 2xx other than 200 and 206, and an error;
// nothing of another kind's staging is touched.
void PsUpdateDownloaderTest::statusOutsideAcceptedAbortsReply_data()
{
    QTest::addColumn<QString>("status");
    QTest::newRow("302 redirect without a Location") << "302";
    QTest::newRow("203 with a body") << "203";
    QTest::newRow("204 without a body") << "204";
    QTest::newRow("503 error") << "503";
}

void PsUpdateDownloaderTest::statusOutsideAcceptedAbortsReply()
{
    QFETCH(QString, status);
    // A ready folder of another kind, which must still exist after the html download fails.
    QVERIFY(QDir().mkpath(kindFolder("client") + "ready"));
    UpdateServerProcess server({"--packages", packages.path(), "--fail-status", status});
    QVERIFY(server.start());
    // Capturing starts before the probe so that the error line written on failure is caught.
    LogCapture log;

    DownloadProbe probe(packageUrl(server, "html.bin"), "html", key);
    probe.start();
    QTRY_COMPARE(probe.failed, 1);
    QTest::qWait(200);  // let any late signal arrive: none may come
    QCOMPARE(probe.failures.size(), 1);
    QCOMPARE(probe.failures.first().reason, UpdateFailure::Reason::ServerStatus);
    // The failure detail is the status code exactly as the server sent it.
    QCOMPARE(probe.failures.first().detail, status);
    QVERIFY(QFileInfo::exists(kindFolder("client") + "ready"));
    QVERIFY(probe.parts.isEmpty());
    QCOMPARE(probe.failed, 1);
    QCOMPARE(probe.finished, 0);
    QVERIFY(probe.unpressed.isEmpty());
    QVERIFY(sizeOf(kindFolder("html") + "html.bin.download") <= 0);  // the body is not kept
    // The logged line names both the URL and the status.
    QVERIFY2(log.hasLine(QString("Update Error: download of %1 failed: HTTP status %2")
                             .arg(packageUrl(server, "html.bin"), status)),
             qPrintable(log.text()));
}

void PsUpdateDownloaderTest::followsProxySettings_data()
{
    QTest::addColumn<int>("proxyType");
    QTest::addColumn<QString>("credentials"); // user:password the proxy wants, or empty
    QTest::addColumn<bool>("carried");
    QTest::newRow("HTTP proxy") << int(QNetworkProxy::HttpProxy) << QString() << true;
    QTest::newRow("caching proxy") << int(QNetworkProxy::HttpCachingProxy) << QString() << true;
    // The proxy's 407 is answered with the configured credentials; its head is not the answer.
    QTest::newRow("proxy wanting credentials")
        << int(QNetworkProxy::HttpProxy) << QString("keyboard:s3cret") << true;
    // Only an FTP cache is configured: no proxy can carry the request, and it is never sent
    // directly either.
    QTest::newRow("no suitable proxy") << int(QNetworkProxy::FtpCachingProxy) << QString() << false;
}

void PsUpdateDownloaderTest::followsProxySettings()
{
    QFETCH(int, proxyType);
    QFETCH(QString, credentials);
    QFETCH(bool, carried);
    QStringList serverArguments{"--packages", packages.path()};
    // The server asks for credentials only in the row that supplies them.
    if (!credentials.isEmpty())
        serverArguments << "--proxy-credentials" << credentials;
    UpdateServerProcess server(serverArguments);
    QVERIFY(server.start());
    // The test server itself acts as the proxy. "keyboard:s3cret" splits at its first colon into
    // user "keyboard" and password "s3cret", and an empty string gives an empty user and password.
    ApplicationProxy proxy(QNetworkProxy(QNetworkProxy::ProxyType(proxyType), "127.0.0.1",
                                         server.port(), credentials.section(':', 0, 0),
                                         credentials.section(':', 1)));
    LogCapture log;
    // The host does not exist: only a proxy can answer for it (and Qt never proxies loopback).
    const QString url = "http://update.invalid/pkg/client.bin";

    DownloadProbe probe(url, "client", key);
    probe.start();
    QTRY_VERIFY(probe.settled());
    if (carried) {
        QCOMPARE(probe.unpressed, QStringList{"4.0"});
        // A proxy wanting credentials sees the request once without them first.
        const QString request = "request GET " + url + " range=bytes=0-";
        // With credentials, the proxy sees the same request line twice.
        const QStringList requests = credentials.isEmpty() ? QStringList{request}
                                                           : QStringList{request, request};
        QCOMPARE(server.requests(), requests);
        expectClientTree();
    } else {
        QCOMPARE(probe.failed, 1);
        // Nothing reached the server, neither through the proxy nor directly.
        QVERIFY(server.requests().isEmpty());
        QVERIFY2(log.hasLine(QString("Update Error: download of %1 failed: No suitable proxy found")
                                 .arg(url)),
                 qPrintable(log.text()));
    }
}

void PsUpdateDownloaderTest::untrustedCertificateFails()
{
    QTemporaryDir served;
    QVERIFY(TestPackages::writeFile(served.filePath("client.bin"), clientPackage));
    QProcess server;
    // The certificate is self-signed, so the download is expected to fail on it.
    const quint16 port = startTlsServer(server, served.path());
    QVERIFY2(port != 0, "openssl s_server did not start");
    LogCapture log;

    const QString url = QString("https://127.0.0.1:%1/client.bin").arg(port);
    DownloadProbe probe(url, "client", key);
    probe.start();
    QTRY_VERIFY(probe.settled());
    // The server is stopped only after the download has settled.
    server.kill();
    server.waitForFinished(5000);
    QCOMPARE(probe.failed, 1);
    QVERIFY(probe.parts.isEmpty());
    QVERIFY(sizeOf(kindFolder("client") + "client.bin.download") <= 0);
    // Only the prefix with the URL and the word certificate are checked, not the rest of the
    // message.
    QVERIFY2(log.text().contains(QString("Update Error: download of %1 failed: ").arg(url))
                 && log.text().contains("certificate"),
             qPrintable(log.text()));
}

// The dialog ends its downloads by deleting them with their threads: a transfer waiting for
// the server stops at once and the file keeps what arrived, for the next download to resume.
void PsUpdateDownloaderTest::endedHalfWayKeepsWhatArrived()
{
    // This pause is far longer than the test allows for ending the download, so a prompt end
    // cannot come from the server's next piece.
    constexpr int pauseMs = 20000;
    UpdateServerProcess server({"--packages", packages.path(), "--pause-ms",
                                QString::number(pauseMs)});
    QVERIFY(server.start());
    const QString localPath = kindFolder("client") + "client.bin.download";

    auto probe = std::make_unique<DownloadProbe>(packageUrl(server, "client.bin"), "client", key);
    probe->start();
    // The server sends 65536 bytes and then pauses for pauseMs.
    QTRY_COMPARE(probe->downloader->receivedByteCount(), 65536);  // the first piece, then a pause
    QElapsedTimer ending;
    ending.start();
    // Destroying the probe ends the download while the reply is still waiting on the pause.
    probe.reset();
    QVERIFY(ending.elapsed() < pauseMs / 2);  // it did not wait for the server's next piece
    // The file keeps exactly what arrived, not cut to whole blocks, because cutting happens only
    // when the next downloader is built.
    QCOMPARE(sizeOf(localPath), qint64(65536));
}

void PsUpdateDownloaderTest::removesLooseFilesOnlyInItsFolders()
{
    const QByteArray partial = clientPackage.left(150000);
    // Clean-up runs when the downloader is built. Loose files directly in the updates root and in
    // the client folder are removed, while the hidden file, the ready folder's contents, the other
    // kind's folder and the download file survive.
    QVERIFY(TestPackages::writeFile(updatesRoot() + "loose.txt", "x"));
    QVERIFY(TestPackages::writeFile(updatesRoot() + ".hidden", "x"));
    QVERIFY(TestPackages::writeFile(kindFolder("client") + "old.bin", "x"));
    QVERIFY(TestPackages::writeFile(kindFolder("client") + "client.bin.download", partial));
    QVERIFY(TestPackages::writeFile(kindFolder("client") + "ready/kept.txt", "x"));
    QVERIFY(TestPackages::writeFile(kindFolder("html") + "other.bin", "x"));

    DownloadProbe probe("http://127.0.0.1:9/pkg/client.bin", "client", key);
    QVERIFY(!QFileInfo::exists(updatesRoot() + "loose.txt"));
    QVERIFY(!QFileInfo::exists(kindFolder("client") + "old.bin"));
    QVERIFY(QFileInfo::exists(updatesRoot() + ".hidden"));
    QVERIFY(QFileInfo::exists(kindFolder("client") + "ready/kept.txt"));
    QVERIFY(QFileInfo::exists(kindFolder("html") + "other.bin"));
    // The 150000 bytes are cut to one whole block, 102400.
    QCOMPARE(sizeOf(kindFolder("client") + "client.bin.download"), qint64(102400));
}

void PsUpdateDownloaderTest::twoKindsDownloadAtOnce()
{
    UpdateServerProcess server({"--packages", packages.path()});
    QVERIFY(server.start());

    // Both downloads share one server, but each kind stages in its own folder.
    DownloadProbe client(packageUrl(server, "client.bin"), "client", key);
    DownloadProbe html(packageUrl(server, "html.bin"), "html", key);
    client.start();
    html.start();
    QTRY_VERIFY(client.settled() && html.settled());
    QCOMPARE(client.unpressed, QStringList{"4.0"});
    QCOMPARE(html.unpressed, QStringList{"4.1"});
    expectClientTree();
    // The html package's h/view/index.html lands as view/index.html, the same first-folder drop as
    // for the client.
    QCOMPARE(TestPackages::readTree(kindFolder("html") + "ready").keys(),
             QStringList{"view/index.html"});
}

void PsUpdateDownloaderTest::urlNamedLikeUnpackingFolderInstalls_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("ready") << "ready";
    QTest::newRow("temp") << "temp";
}

void PsUpdateDownloaderTest::urlNamedLikeUnpackingFolderInstalls()
{
    QFETCH(QString, name);
    QTemporaryDir served;
    // The served file itself is named ready or temp, so its download file becomes ready.download
    // or temp.download, beside the unpacking folders of those names.
    QVERIFY(TestPackages::writeFile(served.filePath(name), clientPackage));
    UpdateServerProcess server({"--packages", served.path()});
    QVERIFY(server.start());

    LogCapture log;
    DownloadProbe probe(packageUrl(server, name), "client", key);
    probe.start();
    QTRY_VERIFY(probe.settled());
    // The log is printed if the version does not match.
    QVERIFY2(probe.unpressed == QStringList{"4.0"}, qPrintable(log.text()));
    expectClientTree();
    // No error may be logged at any point during the download.
    QVERIFY(!log.text().contains("Update Error"));
}

ZQA_TEST_CLASS(PsUpdateDownloaderTest)
#include "psupdatedownloadertest.moc"
