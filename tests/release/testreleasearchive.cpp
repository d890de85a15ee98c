// The release settings, by running the archive's assembly on this build's programs: a device
// library given by path goes in as it was given, and the update key given for the release
// becomes the program's key; a private key never ships.

#include "releasefixture.h"
#include "zqa_test.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Returns an empty string when the tool is not on PATH, which then passes an empty definition to
// the assembly.
QString tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

} // namespace

// work holds the generated key pair, the renamed device library and the outputs of tests that use
// a fixed folder. These paths are set once in initTestCase and shared by every test.
class TestReleaseArchive : public QObject {
    Q_OBJECT

    QTemporaryDir work;
    QString privateKey;
    QString publicKey;
    QString makerLibrary;

    // Runs the assembly into `output`; the device library and update key as given.
    ProgramRun assemble(const QString& output, const QString& deviceLibrary, const QString& updateKey,
                        const QStringList& switches = QStringList())
    {
        // Each setting reaches the assembly script as a -D definition, with programs taken from
        // this build's application folder.
        const QString app = QStringLiteral(ZQA_APP_DIR);
        const QStringList definitions{
            "-DSOURCE_DIR=" ZQA_SOURCE_DIR,
            "-DOUTPUT_DIR=" + output,
            "-DVELK=" + app + "/velk",
            "-DCRASH_REPORTER=" + app + "/CrashReporter",
            "-DUPDATER=" + app + "/Updater",
            "-DVIEW_BUNDLE=" + app + "/view/js/app.js",
            "-DDEVICE_LIBRARY=" + deviceLibrary,
            "-DSTRIP_DEVICE_LIBRARY=0",
            "-DUDEV_RULE=" ZQA_UDEV_RULE_FILE,
            "-DUPDATE_KEY=" + updateKey,
            "-DSTRIP=" + tool("strip"),
            "-DRSVG_CONVERT=" + tool("rsvg-convert"),
            "-DTAR=" + tool("tar"),
            "-DARCH=test"};
        // The -D definitions and the extra switches come before -P, because CMake reads
        // definitions for a script only when they precede it.
        return runProgram(QStringLiteral(ZQA_CMAKE_COMMAND),
                          definitions + switches
                              + QStringList{"-P", ZQA_SOURCE_DIR "/packaging/assemble.cmake"});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(work.isValid());
        privateKey = work.filePath(QStringLiteral("release_private.pem"));
        publicKey = work.filePath(QStringLiteral("release_public.pem"));
        // An ED25519 key pair in PEM form: the private key, and the public key derived from it.
        QVERIFY(runProgram(QStringLiteral("openssl"), {"genpkey", "-algorithm", "ED25519", "-out", privateKey}).succeeded());
        QVERIFY(runProgram(QStringLiteral("openssl"), {"pkey", "-in", privateKey, "-pubout", "-out", publicKey}).succeeded());
        // The maker's library stands in as the simulator under another name.
        makerLibrary = work.filePath(QStringLiteral("maker/libmakerdc.so"));
        QVERIFY(QDir().mkpath(work.filePath(QStringLiteral("maker"))));
        // The same bytes as this build's libdc.so under another name, so the test can tell that
        // the given path was used.
        QVERIFY(QFile::copy(QStringLiteral(ZQA_APP_DIR "/libdc.so"), makerLibrary));
    }

    void givenLibraryAndKeyShip()
    {
        const QString output = work.filePath(QStringLiteral("given"));
        const ProgramRun run = assemble(output, makerLibrary, publicKey);
        QVERIFY2(run.succeeded(), run.output.constData());
        // The tree is named zqa300-<version>, e.g. zqa300-1.0.0 for version 1.0.0.
        const QString tree = output + "/zqa300-" + sourceClientVersion();
        // The shipped library is byte-for-byte the given file, renamed to libdc.so and executable.
        QCOMPARE(readFile(tree + "/libdc.so"), readFile(makerLibrary));
        QVERIFY(QFileInfo(tree + "/libdc.so").isExecutable());
        QCOMPARE(readFile(tree + "/Resources/profiles/update_key.pem"), readFile(publicKey));

        const QString archive = tree + "-linux-test.tar.gz";
        QVERIFY(QFileInfo(archive).size() > 0);
        const QByteArray checksum = QCryptographicHash::hash(readFile(archive), QCryptographicHash::Sha256).toHex();
        // The .sha256 file holds the hex SHA-256 of the archive, two spaces, the archive's file
        // name and a newline, the layout sha256sum reads.
        QCOMPARE(readFile(archive + ".sha256"), checksum + "  " + QFileInfo(archive).fileName().toUtf8() + "\n");
    }

    // A release that could never verify an update, or that ships the simulated keyboard, is
    // packed only when asked for in so many words.
    void refusalsAndTheirSwitches_data()
    {
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("archiveSuffix");
        // A non-empty refusal means the assembly must fail, print that text and make no archive.
        // An empty one means it must succeed with an archive named zqa300-<version> plus the
        // suffix.
        QTest::newRow("no key") << false << QStringList() << "No update key given" << "";
        QTest::newRow("no key, --no-updates") << false << QStringList{"-DNO_UPDATES=ON"} << ""
                                              << "-linux-test.tar.gz";
        QTest::newRow("key and --no-updates") << true << QStringList{"-DNO_UPDATES=ON"}
                                              << "choose one" << "";
        QTest::newRow("simulated keyboard") << true << QStringList{"-DSIMULATED_DEVICE_LIBRARY=1"}
                                            << "simulated keyboard" << "";
        QTest::newRow("simulated keyboard, --demo")
            << true << QStringList{"-DSIMULATED_DEVICE_LIBRARY=1", "-DDEMO=ON"} << ""
            << "-demo-linux-test.tar.gz";
    }

    void refusalsAndTheirSwitches()
    {
        QFETCH(bool, withKey);
        QFETCH(QStringList, switches);
        QFETCH(QString, refusal);
        QFETCH(QString, archiveSuffix);
        // A fresh output folder for each row, so archives from an earlier row cannot be counted.
        QTemporaryDir output;
        const ProgramRun run =
            assemble(output.path(), makerLibrary, withKey ? publicKey : QString(), switches);
        const QStringList archives = QDir(output.path()).entryList({"*.tar.gz"}, QDir::Files);
        if (!refusal.isEmpty()) {
            QVERIFY(!run.succeeded());
            // simplified() joins lines and collapses whitespace, so a refusal text broken across
            // lines still matches.
            QVERIFY2(QString::fromUtf8(run.output).simplified().contains(refusal), run.output.constData());
            QVERIFY(archives.isEmpty());
            return;
        }
        QVERIFY2(run.succeeded(), run.output.constData());
        QCOMPARE(archives, QStringList{"zqa300-" + sourceClientVersion() + archiveSuffix});
        const QString tree = output.path() + "/zqa300-" + sourceClientVersion();
        // The update key is shipped exactly when one was given.
        QCOMPARE(QFileInfo::exists(tree + "/Resources/profiles/update_key.pem"), withKey);
    }

    void unfitKeysAreRefused_data()
    {
        QTest::addColumn<QString>("keyFile");
        QTest::addColumn<QString>("reason");
        QTest::newRow("the private key") << QStringLiteral("release_private.pem") << QStringLiteral("private key");
        QTest::newRow("not a key") << QStringLiteral("maker/libmakerdc.so") << QStringLiteral("not a PEM public key");
    }

    void unfitKeysAreRefused()
    {
        QFETCH(QString, keyFile);
        QFETCH(QString, reason);
        // Both rows share this folder. The check below only requires that no archive lands in it.
        const QString output = work.filePath(QStringLiteral("refused"));
        // The key file is the private key or the renamed library, neither of which is a PEM public
        // key.
        const ProgramRun run = assemble(output, makerLibrary, work.filePath(keyFile));
        QVERIFY(!run.succeeded());
        QVERIFY2(QString::fromUtf8(run.output).simplified().contains(reason), run.output.constData());
        QVERIFY(QDir(output).entryList({QStringLiteral("*.tar.gz")}, QDir::Files).isEmpty());
    }
};

ZQA_TEST_CLASS(TestReleaseArchive)
#include "testreleasearchive.moc"
