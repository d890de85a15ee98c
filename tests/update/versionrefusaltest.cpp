// Going back to an older version is refused from the first start. On an application directory
// as the build lays it out (conf.xml with the client's version, the version record with the
// page's), signed packages of each kind are taken or refused by the one version grammar, and
// the dialog says why; the firmware is checked against the version the keyboard reports.
#include "fakeupdatehost.h"
#include "packagesigner.h"
#include "packagewriter.h"
#include "testpackages.h"
#include "update/psupdatedownloader.h"
#include "update/updaterun.h"
#include "update/updatestaging.h"
#include "update/updatetexts.h"
#include "userfiles/versionrecord.h"
#include "userfiles/versiontext.h"
#include "zqa_test.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

namespace {

// ZQA_APP_DIR is the build's application directory; conf.xml and the version record are read from
// there as shipped.
const QString builtAppDir = QStringLiteral(ZQA_APP_DIR);

// A package whose signed descriptor names version; an empty version is written as a package
// whose version field is blank, signed again.
QByteArray packageOf(const QString& kind, const QString& version)
{
    // A single small file is enough, because only the descriptor's version decides whether the
    // package is taken.
    const QMap<QString, QByteArray> files{{"top/a.txt", "a"}};
    if (!version.isEmpty())
        return TestPackages::build(kind, version, files);
    // A real version is built first and then blanked, so the descriptor has the same layout as any
    // other package.
    QByteArray package = TestPackages::build(kind, "1", files);
    package.replace(88, 32, QByteArray(32, '\0'));  // the descriptor's version field
    // Re-signing after the edit keeps the signature valid, so the refusal comes from the blank
    // version and not from a signature check.
    PackageWriter::resign(package, PackageSigner(TestPackages::mainKeys().privatePem));
    return package;
}

// Returns an empty string if conf.xml cannot be opened or has no client element with a version
// attribute; the regular expression takes the first match.
QString shippedClientVersion()
{
    QFile conf(builtAppDir + "/Resources/profiles/conf.xml");
    if (!conf.open(QIODevice::ReadOnly))
        return QString();
    return QRegularExpression("<client [^>]*version=\"([^\"]*)\"")
        .match(QString::fromUtf8(conf.readAll()))
        .captured(1);
}

} // namespace

class VersionRefusalTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void grammar_data();
    void grammar();
    void freshInstallationRefusesOlder_data();
    void freshInstallationRefusesOlder();
    void unreadableRecordRefusesEverything();
    void firmwareAgainstKeyboard_data();
    void firmwareAgainstKeyboard();

private:
    // The default value (not taken, default failure) is also what offer returns when the package
    // cannot be written.
    struct Outcome {
        bool taken = false;
        UpdateFailure failure;
    };
    Outcome offer(const QString& kind, const QString& version, FakeUpdateHost& host);
    FakeUpdateHost freshHost() const;
};

void VersionRefusalTest::init()
{
    // Removes any packages a previous test left staged, so each test starts with no update in
    // progress.
    deleteFolder(updatesRoot());
    // The test's application directory gets the record exactly as the build wrote it.
    const QString record = UpdateRun::versionRecordPath();
    QFile::remove(record);
    // Copies the record byte for byte, so the installed page version is the one the build shipped
    // (1.0.0).
    QVERIFY(TestPackages::writeFile(record, TestPackages::readFile(
                                                builtAppDir + "/" + VersionRecord::relativePath())));
}

void VersionRefusalTest::cleanup()
{
    deleteFolder(updatesRoot());
    // Removing the record stops a record that one test rewrote from leaking into the next.
    QFile::remove(UpdateRun::versionRecordPath());
}

FakeUpdateHost VersionRefusalTest::freshHost() const
{
    FakeUpdateHost host;
    // The public half of the key pair whose private half packageOf signs with, so every package
    // passes the signature check.
    host.key = TestPackages::mainKeys().publicPem;
    // The client's installed version is taken from the host's "version" value, so it is the
    // shipped conf.xml's.
    host.values = {{"version", shippedClientVersion()}, {"language", "en"}};
    return host;
}

VersionRefusalTest::Outcome VersionRefusalTest::offer(const QString& kind, const QString& version,
                                                      FakeUpdateHost& host)
{
    // Installed versions come from the host: the record for html, the host values for the client
    // and, as firmwareAgainstKeyboard shows, the keyboard's report for firmware.
    const UpdateRun run(host);
    PsUpdateDownloader downloader(QThread::currentThread(),
                                  "http://127.0.0.1:9/pkg/" + kind + ".bin", kind, host.key);
    downloader.setInstalledVersion(run.installedVersion(kind));
    QSignalSpy taken(&downloader, &PsUpdateDownloader::unpressFinished);
    QSignalSpy refused(&downloader, &PsUpdateDownloader::failedWith);
    // If the package cannot be written, offer returns "not taken", so any row that expects the
    // package to be taken fails.
    if (!TestPackages::writeFile(downloader.packageFilePath(), packageOf(kind, version)))
        return {};
    downloader.unpackPackage();
    Outcome outcome;
    // A package counts as taken only when unpressFinished fired exactly once.
    outcome.taken = taken.count() == 1;
    if (!refused.isEmpty())
        outcome.failure = refused.first().first().value<UpdateFailure>();
    return outcome;
}

void VersionRefusalTest::grammar_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("sameAs");  // a version it equals; empty: none checked
    QTest::newRow("three numbers") << "1.2.0" << true << "1.2";
    QTest::newRow("two numbers") << "1.2" << true << "1.2.0.0";
    QTest::newRow("one number") << "7" << true << "7.0";
    QTest::newRow("suffix") << "1.2.0-rc1" << false << "";
    QTest::newRow("letters") << "abc" << false << "";
    QTest::newRow("letter prefix") << "v1.2" << false << "";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("empty part") << "1..2" << false << "";
    QTest::newRow("trailing dot") << "1.2." << false << "";
    QTest::newRow("space") << "1.2 " << false << "";
    // Eleven digits in one part are refused even though the form is dot-separated numbers.
    QTest::newRow("too long a number") << "1.12345678901" << false << "";
}

void VersionRefusalTest::grammar()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, sameAs);
    QString reason;
    const auto numbers = VersionText::parse(text, &reason);
    QCOMPARE(numbers.has_value(), valid);
    // parse fills reason only on failure, so an empty reason must go with a valid result.
    QCOMPARE(reason.isEmpty(), valid);
    if (!sameAs.isEmpty())
        QCOMPARE(VersionText::compare(*numbers, *VersionText::parse(sameAs)), 0);
}

void VersionRefusalTest::freshInstallationRefusesOlder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("said");  // what the dialog says of a refusal

    // The build ships client and page 1.0.0.
    for (const QString kind : {"html", "client"}) {
        // The UTF-8 copy is kept in a variable so constData() stays valid while addRow formats the
        // row name.
        const QByteArray k = kind.toUtf8();
        // The kind picks the dialog's first word: "Page" for html and "Program" for client.
        const QString word = kind == "html" ? "Page" : "Program";
        QTest::addRow("%s: older than shipped", k.constData()) << kind << "0.9.9" << false
            << word + " update failed: the package (version 0.9.9) is older than the installed "
                      "version 1.0.0 and was refused.";
        QTest::addRow("%s: same (a reinstall)", k.constData()) << kind << "1.0.0" << true << "";
        QTest::addRow("%s: newer", k.constData()) << kind << "1.0.1" << true << "";
        QTest::addRow("%s: 1.0.0-rc1", k.constData()) << kind << "1.0.0-rc1" << false
            << word + " update failed: the package's version \"1.0.0-rc1\" is not a version number "
                      "('1.0.0-rc1' is not dot-separated numbers: '0-rc1' is not a number) and "
                      "was refused.";
        // Missing parts count as zero, so 1.0 against the installed 1.0.0 is a reinstall and is
        // taken.
        QTest::addRow("%s: 1.0 equals 1.0.0", k.constData()) << kind << "1.0" << true << "";
        QTest::addRow("%s: empty", k.constData()) << kind << "" << false
            << word + " update failed: the package does not name its version and was refused.";
        QTest::addRow("%s: letters", k.constData()) << kind << "abc" << false
            << word + " update failed: the package's version \"abc\" is not a version number "
                      "('abc' is not dot-separated numbers: 'abc' is not a number) and was "
                      "refused.";
    }
}

void VersionRefusalTest::freshInstallationRefusesOlder()
{
    QFETCH(QString, kind);
    QFETCH(QString, version);
    QFETCH(bool, taken);
    QFETCH(QString, said);
    // What the build laid out: the record holds the page version, conf.xml the client's.
    QCOMPARE(VersionRecord(builtAppDir).version("html"), QString("1.0.0"));
    // These two checks guard the rows above, which all assume 1.0.0 was shipped for both kinds.
    QCOMPARE(shippedClientVersion(), QString("1.0.0"));

    FakeUpdateHost host = freshHost();
    const Outcome outcome = offer(kind, version, host);
    QCOMPARE(outcome.taken, taken);
    if (!taken)
        QCOMPARE(UpdateTexts().failure(kind, outcome.failure), said);
}

// A record that is no version lets nothing through, and says why.
void VersionRefusalTest::unreadableRecordRefusesEverything()
{
    // The record exists but holds a suffixed version, which the grammar refuses, so the installed
    // version cannot be read.
    QVERIFY(TestPackages::writeFile(UpdateRun::versionRecordPath(), "[html]\nversion=1.0.0-beta\n"));
    FakeUpdateHost host = freshHost();
    // 9.0.0 is newer than any version the record could mean, so the refusal can only come from the
    // unreadable record.
    const Outcome outcome = offer("html", "9.0.0", host);
    QVERIFY(!outcome.taken);
    QCOMPARE(outcome.failure.reason, UpdateFailure::Reason::InvalidInstalled);
    QVERIFY(UpdateTexts().failure("html", outcome.failure)
                .contains("the installed version \"1.0.0-beta\" cannot be read"));
    // Without any record (deleted), too.
    QFile::remove(UpdateRun::versionRecordPath());
    // The same host is reused; only the record file has changed between the two offers.
    const Outcome missing = offer("html", "9.0.0", host);
    QCOMPARE(missing.failure.reason, UpdateFailure::Reason::InvalidInstalled);
    // When there is no record, the dialog shows "?" as the installed version.
    QCOMPARE(UpdateTexts().failure("html", missing.failure),
             QString("Page update failed: the installed version \"?\" cannot be read (no version), "
                     "so the package cannot be checked against it and was refused."));
}

void VersionRefusalTest::firmwareAgainstKeyboard_data()
{
    QTest::addColumn<QString>("reported");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("taken");
    QTest::newRow("older than the keyboard's") << "2.1.0" << "2.0.9" << false;
    QTest::newRow("the keyboard's own") << "2.1.0" << "2.1" << true;
    QTest::newRow("newer") << "2.1.0" << "2.2" << true;
    // Without a reported version nothing is taken; the dialog text is not checked for this row.
    QTest::newRow("keyboard reports no version") << "" << "2.2" << false;
}

void VersionRefusalTest::firmwareAgainstKeyboard()
{
    QFETCH(QString, reported);
    QFETCH(QString, version);
    QFETCH(bool, taken);
    FakeUpdateHost host = freshHost();
    host.firmwareVersion = reported;
    // The record's firmware entry, if any, is not what counts: the keyboard is.
    QVERIFY(VersionRecord(QCoreApplication::applicationDirPath()).setVersion("firmware", "0.1"));
    const Outcome outcome = offer("firmware", version, host);
    QCOMPARE(outcome.taken, taken);
    // Reported versions are compared as numbers, so 2.1 equals 2.1.0 and is taken as the
    // keyboard's own version.
    if (!taken && !reported.isEmpty())
        QCOMPARE(UpdateTexts().failure("firmware", outcome.failure),
                 QString("Firmware update failed: the package (version %1) is older than the "
                         "installed version %2 and was refused.")
                     .arg(version, reported));
}

ZQA_TEST_CLASS(VersionRefusalTest)
#include "versionrefusaltest.moc"
