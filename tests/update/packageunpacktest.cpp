// Verifying and unpacking packages: a table of damaged packages, a good one, a package built
// by an independent writer, and one made by the packagebuilder tool with the build's key.
#include "logcapture.h"
#include "packagesigner.h"
#include "packagewriter.h"
#include "testpackages.h"
#include "update/packagesignature.h"
#include "update/psupdatedownloader.h"
#include "update/updatestaging.h"
#include "zqa_test.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <lzma.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

// The tests write the package file themselves and call unpackPackage directly; unpack() replaces
// "client" in this URL with the kind under test.
const QString clientUrl = QStringLiteral("http://127.0.0.1:9/pkg/client.bin");

QByteArray goodPackage(const QString& kind = QStringLiteral("client"))
{
    // Files sit under a top folder that unpacking strips: top/view/index.html ends up as
    // view/index.html in ready.
    return TestPackages::build(kind, "3.1.4",
                               {{"top/view/index.html", "<html>new page</html>"},
                                {"top/a/b/c.txt", "nested"}});
}

QByteArray flipped(QByteArray package, int offset)
{
    package[offset] = char(package.at(offset) ^ 0x5a);
    return package;
}

QByteArray resigned(QByteArray package)
{
    // Signing again after tampering makes the signature check pass, so a later check has to catch
    // the damage.
    PackageWriter::resign(package, PackageSigner(TestPackages::mainKeys().privatePem));
    return package;
}

QByteArray sealed(const QByteArray& body, const QByteArray& privatePem = QByteArray())
{
    // Wraps any compressed body in a signed client 1.0 package; an empty privatePem means the main
    // key.
    return PackageWriter::seal(
        body, "client", "1.0",
        PackageSigner(privatePem.isEmpty() ? TestPackages::mainKeys().privatePem : privatePem));
}

QByteArray withRecords(const QList<PackageRecord>& records)
{
    // Records carry a declared size apart from their content, so rows can state sizes that do not
    // match the data.
    PackageWriter writer("client", "1.0");
    for (const PackageRecord& record : records)
        writer.addRecord(record.name, record.declaredSize, record.content);
    return writer.build(PackageSigner(TestPackages::mainKeys().privatePem), 1);
}

QByteArray withDeclaredSize(qint32 size)
{
    QByteArray body = PackageWriter::compressedBody(PackageWriter("client", "1.0").payload(), 1);
    // Offset 5 skips the 5 LZMA property bytes; the next 4 bytes are the little-endian payload
    // size, the same layout independentPackage builds.
    qToLittleEndian<qint32>(size, body.data() + 5);
    return sealed(body);
}

} // namespace

class PackageUnpackTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void refusesDamagedPackages_data();
    void refusesDamagedPackages();
    void unpacksGoodPackageIntoReady();
    void independentWriterUnpacksToSameFiles();
    void packageBuilderToolWithBuildKey();

private:
    // unpressed is true only when unpressFinished fired exactly once; version is that signal's
    // first argument.
    struct Outcome {
        bool unpressed = false;
        QString version;
    };
    Outcome unpack(const QString& kind, const QByteArray& package, const QByteArray& publicKey);
    static QByteArray independentPackage(const QString& version,
                                         const QList<QPair<QString, QByteArray>>& files);
};

void PackageUnpackTest::init()
{
    deleteFolder(updatesRoot());
}

void PackageUnpackTest::cleanup()
{
    deleteFolder(updatesRoot());
}

PackageUnpackTest::Outcome PackageUnpackTest::unpack(const QString& kind,
                                                     const QByteArray& package,
                                                     const QByteArray& publicKey)
{
    // The downloader writes to its own packageFilePath, and unpackPackage runs synchronously, so
    // the spy counts only emissions made before that call returns.
    PsUpdateDownloader downloader(QThread::currentThread(),
                                  QString(clientUrl).replace("client", kind), kind, publicKey);
    QSignalSpy unpressed(&downloader, &PsUpdateDownloader::unpressFinished);
    QFile file(downloader.packageFilePath());
    if (file.open(QIODevice::WriteOnly))
        file.write(package);
    file.close();
    downloader.unpackPackage();
    Outcome outcome;
    // Two emissions count as a failure, just as none do.
    outcome.unpressed = unpressed.count() == 1;
    if (outcome.unpressed)
        outcome.version = unpressed.first().first().toString();
    return outcome;
}

void PackageUnpackTest::refusesDamagedPackages_data()
{
    // Each row gives the kind, the package bytes, the public key to check against and the exact
    // log line the refusal must produce.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<QByteArray>("publicKey");
    QTest::addColumn<QString>("logLine");

    const QByteArray key = TestPackages::mainKeys().publicPem;
    const QByteArray good = goodPackage();
    // The path where files are written during unpacking, which appears in the no-slash error
    // message.
    const QString temp = kindFolder("client") + "temp";
    QByteArray truncatedBody =
        PackageWriter::compressedBody(PackageWriter("client", "1.0").payload(), 1);
    // Cutting the compressed body in half leaves the decoder short of input.
    truncatedBody.chop(truncatedBody.size() / 2);

    // The header is 148 bytes (64 signature, 64 descriptor, 20 SHA-1), so 157 bytes falls short of
    // the minimum, while 148 plus a 10-byte body, 158 bytes, gets as far as decompression.
    QTest::newRow("157 bytes") << "client" << good.left(157) << key
                               << "Update Error: package of 157 bytes is too short";
    QTest::newRow("158 bytes reach the decoder")
        << "client" << sealed(QByteArray("\x5d\x00\x10\x00\x00\x10\x00\x00\x00\x00", 10))
        << key << "Update Error: could not uncompress lzma, code: 10";
    // Offset 5 lies in the signature, 70 in the descriptor (64..127) and 160 in the body; the
    // signature covers the descriptor, digest and body, so each of these fails the signature
    // check.
    QTest::newRow("signature byte changed")
        << "client" << flipped(good, 5) << key << "Update Error: bad signature of update file!";
    QTest::newRow("descriptor byte changed")
        << "client" << flipped(good, 70) << key << "Update Error: bad signature of update file!";
    QTest::newRow("byte after 148 changed")
        << "client" << flipped(good, 160) << key << "Update Error: bad signature of update file!";
    // Once signed again, the signature holds and only the SHA-1 stored at 128..147 no longer
    // matches the body.
    QTest::newRow("byte after 148 changed, signed again")
        << "client" << resigned(flipped(good, 160)) << key
        << "Update Error: bad SHA1 hash of update file!";
    QByteArray unversioned = good;
    // 88 = 64 signature bytes + 8 bytes of magic + 16 bytes of kind.
    unversioned.replace(88, 32, QByteArray(32, '\0'));  // the descriptor's version field
    QTest::newRow("descriptor names no version, signed")
        << "client" << resigned(unversioned) << key << "Update Error: update file names no version!";
    // Correctly signed, but its descriptor names html while the downloader expects client.
    QTest::newRow("signed for another kind")
        << "client" << goodPackage("html") << key
        << "Update Error: update file is not a client package!";
    QTest::newRow("signed with another key")
        << "client"
        << PackageWriter::seal(good.mid(148), "client", "1.0",
                               PackageSigner(TestPackages::otherKeys().privatePem))
        << key << "Update Error: bad signature of update file!";
    // The only row with kind html: the check on the client ready folder expects it to survive.
    QTest::newRow("html package, another key configured: client staging kept")
        << "html" << goodPackage("html") << TestPackages::otherKeys().publicPem
        << "Update Error: bad signature of update file!";
    QTest::newRow("no usable key")
        << "client" << good << QByteArray("not a key") << "Update Error: no usable update key!";
    // A package with zero records counts as empty.
    QTest::newRow("count 0") << "client" << withRecords({}) << key
                             << "Update Error: update is empty!";
    QTest::newRow("size mismatch")
        << "client" << withRecords({{"top/a.txt", 10, "123456789"}}) << key
        << "Update Error: bad file size 10 not matching data size 9";
    QTest::newRow("name without a slash")
        << "client" << withRecords({{"noslash", 2, "hi"}}) << key
        << QString("Update Error: cant open file '%1/noslash' for writing").arg(temp);
    QTest::newRow("traversal name")
        << "client" << withRecords({{"top/../../evil.txt", 2, "hi"}}) << key
        << "Update Error: refused file name 'top/../../evil.txt'";
    QTest::newRow("dot component")
        << "client" << withRecords({{"top/./a.txt", 2, "hi"}}) << key
        << "Update Error: refused file name 'top/./a.txt'";
    QTest::newRow("absolute name")
        << "client" << withRecords({{"/tmp/evil.txt", 2, "hi"}}) << key
        << "Update Error: refused file name '/tmp/evil.txt'";
    QTest::newRow("truncated stream") << "client" << sealed(truncatedBody) << key
                                      << "Update Error: could not uncompress lzma, code: 10";
    QTest::newRow("negative payload size") << "client" << withDeclaredSize(-1) << key
                                           << "Update Error: bad payload size -1";
    QTest::newRow("payload size beyond bound")
        << "client" << withDeclaredSize(2000000000) << key
        << "Update Error: bad payload size 2000000000";
    QByteArray unreadable = sealed(
        PackageWriter::compressedBody(QByteArray("\x00\x00\x01\x00", 4), 1));
    QTest::newRow("version unreadable")
        << "client" << unreadable << key
        << "Update Error: cant read version from downloaded stream, status: 1";
}

void PackageUnpackTest::refusesDamagedPackages()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, package);
    QFETCH(QByteArray, publicKey);
    QFETCH(QString, logLine);
    // Catches a row whose builder returned nothing, which would test the wrong failure.
    QVERIFY(!package.isEmpty());
    // A staged client package, which only a failing client package takes away.
    QVERIFY(QDir().mkpath(kindFolder("client") + "ready"));

    LogCapture log;
    const Outcome outcome = unpack(kind, package, publicKey);
    // A refused package must never report unpressFinished.
    QVERIFY(!outcome.unpressed);
    QVERIFY2(log.hasLine(logLine), qPrintable(log.text()));
    // Every abandoned update says so, with its reason.
    QVERIFY2(log.text().contains("Update Error: update abandoned: the " + kind + " package"),
             qPrintable(log.text()));
    // Only the failing kind's staging goes: a staged client survives a refused page package.
    QCOMPARE(QFileInfo::exists(kindFolder("client") + "ready"), kind != "client");
    // The failing kind loses both its ready folder and its partial download file.
    QVERIFY(!QFileInfo::exists(kindFolder(kind) + "ready"));
    QVERIFY(!QFileInfo::exists(kindFolder(kind) + QString(kind + ".bin.download")));
    // Neither the updates root nor the system temp folder may receive the traversal and
    // absolute-name targets.
    QVERIFY(!QFileInfo::exists(updatesRoot() + "evil.txt"));
    QVERIFY(!QFileInfo::exists(QDir::tempPath() + "/evil.txt"));
}

void PackageUnpackTest::unpacksGoodPackageIntoReady()
{
    const QString ready = kindFolder("client") + "ready";
    QVERIFY(QDir().mkpath(ready));
    // The stale file must be gone afterwards: the exact-map comparison shows ready is replaced,
    // not merged.
    QFile stale(ready + "/stale.txt");
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();

    LogCapture log;
    const Outcome outcome = unpack("client", goodPackage(), TestPackages::mainKeys().publicPem);
    QVERIFY2(outcome.unpressed, qPrintable(log.text()));
    QCOMPARE(outcome.version, QString("3.1.4"));
    const QMap<QString, QByteArray> expected{{"view/index.html", "<html>new page</html>"},
                                             {"a/b/c.txt", "nested"}};
    // The top/ prefix is stripped from every name.
    QCOMPARE(TestPackages::readTree(ready), expected);
    QVERIFY(!QFileInfo::exists(kindFolder("client") + "client.bin.download"));
    // The temp folder is removed once unpacking succeeds.
    QVERIFY(!QFileInfo::exists(kindFolder("client") + "temp"));
    QVERIFY(!log.text().contains("Update Error"));
}

// Raw bytes straight from the layout tables, with OpenSSL's SHA-1 and signature and an LZMA
// stream of other settings (lc=1, lp=1, pb=1, small window, no end marker).
QByteArray PackageUnpackTest::independentPackage(const QString& version,
                                                 const QList<QPair<QString, QByteArray>>& files)
{
    // Big-endian 32-bit integers, as in the package layout.
    const auto u32 = [](quint32 value) {
        QByteArray bytes(4, '\0');
        qToBigEndian<quint32>(value, bytes.data());
        return bytes;
    };
    const auto utf16 = [&](const QString& text) {
        // A byte length, then big-endian UTF-16 code units: "9.9" becomes the length 6 followed by
        // six bytes.
        QByteArray bytes = u32(quint32(text.size() * 2));
        for (QChar c : text)
            bytes += char(c.unicode() >> 8), bytes += char(c.unicode() & 0xff);
        return bytes;
    };
    // Layout: version, file count, then for each file its name, its size twice (declared and data)
    // and its bytes.
    QByteArray payload = utf16(version) + u32(quint32(files.size()));
    for (const auto& file : files)
        payload += utf16(file.first) + u32(quint32(file.second.size()))
                   + u32(quint32(file.second.size())) + file.second;

    lzma_options_lzma options;
    // Preset 2 is only a base; lc, lp, pb and the 64 KiB dictionary differ from the package
    // writer's settings.
    lzma_lzma_preset(&options, 2);
    options.lc = 1, options.lp = 1, options.pb = 1, options.dict_size = 64 * 1024;
    options.ext_flags = 0;  // no end marker: the size is stored outside the stream
    // The encoder needs the uncompressed size because no end marker is written.
    options.ext_size_low = quint32(payload.size());
    options.ext_size_high = 0;
    // The filter list ends with LZMA_VLI_UNKNOWN.
    lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    // 4096 bytes of margin allow for random data that does not compress; an encode failure returns
    // empty, which the caller's QVERIFY catches.
    QByteArray stream(payload.size() + 4096, '\0');
    size_t written = 0;
    if (lzma_raw_buffer_encode(filters, nullptr, reinterpret_cast<const uint8_t*>(payload.data()),
                               size_t(payload.size()), reinterpret_cast<uint8_t*>(stream.data()),
                               &written, size_t(stream.size()))
        != LZMA_OK)
        return QByteArray();
    stream.resize(int(written));
    QByteArray properties(5, '\0');
    // The LZMA properties byte is (pb*5+lp)*9+lc = (1*5+1)*9+1 = 55, followed by the dictionary
    // size in 4 little-endian bytes.
    properties[0] = char((1 * 5 + 1) * 9 + 1);
    qToLittleEndian<quint32>(options.dict_size, properties.data() + 1);
    QByteArray size(4, '\0');
    qToLittleEndian<qint32>(payload.size(), size.data());
    // Body: 5 property bytes, 4-byte little-endian payload size, then the raw stream.
    const QByteArray body = properties + size + stream;

    // magic, kind zero-padded to 16 bytes, version zero-padded to 32 bytes, 8 reserved
    QByteArray descriptor("ZQA300PKclient", 14);
    // The 14 bytes hold 8 of magic and "client", padded to 24 so the version starts at descriptor
    // offset 24.
    descriptor.append(QByteArray(24 - descriptor.size(), '\0'));
    descriptor.append(version.toLatin1());
    descriptor.append(QByteArray(64 - descriptor.size(), '\0'));
    unsigned char digest[20];
    // The 20-byte SHA-1 covers the body alone; the signature covers the descriptor, digest and
    // body together.
    EVP_Digest(body.constData(), size_t(body.size()), digest, nullptr, EVP_sha1(), nullptr);
    const QByteArray signedPart = descriptor + QByteArray(reinterpret_cast<char*>(digest), 20) + body;

    const QByteArray pem = TestPackages::mainKeys().privatePem;
    BIO* bio = BIO_new_mem_buf(pem.constData(), pem.size());
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    unsigned char signature[64];
    size_t signatureLength = sizeof signature;
    // No digest type is passed and the message is signed in one call; exactly 64 signature bytes
    // are taken.
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key);
    EVP_DigestSign(context, signature, &signatureLength,
                   reinterpret_cast<const unsigned char*>(signedPart.constData()),
                   size_t(signedPart.size()));
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    // 64 signature + 64 descriptor + 20 digest gives the 148-byte header the damaged-package rows
    // count from.
    return QByteArray(reinterpret_cast<char*>(signature), 64) + signedPart;
}

void PackageUnpackTest::independentWriterUnpacksToSameFiles()
{
    // The random blob barely compresses, and empty.txt tests a zero-length record.
    const QByteArray blob = TestPackages::randomBytes(5000, 11);
    const QList<QPair<QString, QByteArray>> files{
        {"pkg/view/index.html", QByteArray("<html>").repeated(300)},
        {"pkg/lib/blob.bin", blob},
        {"pkg/empty.txt", QByteArray()}};
    QMap<QString, QByteArray> asMap;
    for (const auto& file : files)
        asMap.insert(file.first, file.second);
    const QByteArray key = TestPackages::mainKeys().publicPem;
    const QString ready = kindFolder("client") + "ready";

    LogCapture log;
    // The second unpack replaces ready, so readTree is compared after each.
    const Outcome ours = unpack("client", TestPackages::build("client", "9.9", asMap), key);
    QVERIFY2(ours.unpressed, qPrintable(log.text()));
    const QMap<QString, QByteArray> ourTree = TestPackages::readTree(ready);

    const QByteArray theirs = independentPackage("9.9", files);
    QVERIFY(!theirs.isEmpty());
    const Outcome outcome = unpack("client", theirs, key);
    QVERIFY2(outcome.unpressed, qPrintable(log.text()));
    QCOMPARE(outcome.version, QString("9.9"));
    QCOMPARE(TestPackages::readTree(ready), ourTree);
    QCOMPARE(ourTree.value("lib/blob.bin"), blob);
    // Three files after the pkg/ prefix is stripped, the empty one included.
    QCOMPARE(ourTree.size(), 3);
}

void PackageUnpackTest::packageBuilderToolWithBuildKey()
{
    QTemporaryDir source;
    QVERIFY(QDir().mkpath(source.filePath("html/view/css")));
    QFile page(source.filePath("html/view/index.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html>built</html>");
    page.close();
    QFile style(source.filePath("html/view/css/site.css"));
    QVERIFY(style.open(QIODevice::WriteOnly));
    style.write("body{}");
    style.close();

    const QString output = source.filePath("html.bin");
    QProcess builder;
    // The tool signs with the development private key; unpacking against the key read from
    // ZQA_APP_PUBLIC_KEY succeeds only if the two form a pair.
    builder.start(ZQA_PACKAGEBUILDER, {"--kind", "html", "--key", ZQA_DEV_PRIVATE_KEY,
                                       source.filePath("html"), "5.0", output});
    QVERIFY(builder.waitForFinished(30000));
    QVERIFY2(builder.exitCode() == 0, builder.readAllStandardError().constData());
    QFile built(output);
    QVERIFY(built.open(QIODevice::ReadOnly));

    LogCapture log;
    const QByteArray installedKey = PackageSignature::readKeyFile(ZQA_APP_PUBLIC_KEY);
    const Outcome outcome = unpack("html", built.readAll(), installedKey);
    QVERIFY2(outcome.unpressed, qPrintable(log.text()));
    QCOMPARE(outcome.version, QString("5.0"));
    const QMap<QString, QByteArray> expected{{"view/index.html", "<html>built</html>"},
                                             {"view/css/site.css", "body{}"}};
    // The html/ source folder is the stripped top component, so files land directly under view/.
    QCOMPARE(TestPackages::readTree(kindFolder("html") + "ready"), expected);
}

ZQA_TEST_CLASS(PackageUnpackTest)
#include "packageunpacktest.moc"
