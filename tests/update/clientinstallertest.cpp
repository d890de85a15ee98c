// The updater's installation of a staged client: files replaced with their permission bits
// kept, new folders made, nothing changed at all when one file cannot be replaced, and the
// user's data never replaced: the configuration merged, documents kept.
#include "clientinstaller.h"
#include "clientversionrecord.h"
#include "confmerge.h"
#include "immutablefile.h"
#include "testpackages.h"
#include "zqa_test.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class ClientInstallerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void replacesFilesKeepingPermissions();
    void keepsTheUsersData();
    void mergesConfigurations_data();
    void mergesConfigurations();
    void everyMergeKeepsItsOwnBackup();
    void failingFileLeavesInstallationAsItWas_data();
    void failingFileLeavesInstallationAsItWas();
    void versionRecord_data();
    void versionRecord();

private:
    // For example, app("velk") is <temporary dir>/app/velk.
    QString app(const QString& name) const { return root->filePath("app/" + name); }
    // The staging area lies inside the installation, so comparisons of the installed tree must
    // drop the tupdates/ prefix.
    QString staged(const QString& name) const { return root->filePath("app/tupdates/client/ready/" + name); }

    // Replaced in init before each test function. The old QTemporaryDir removes its directory when
    // destroyed, so each test starts from a fresh tree.
    std::unique_ptr<QTemporaryDir> root;
    // Relative path → contents of every file under app, taken after setup and used by the
    // no-change check.
    QMap<QString, QByteArray> installed;
};

void ClientInstallerTest::init()
{
    root = std::make_unique<QTemporaryDir>();
    QVERIFY(TestPackages::writeFile(app("velk"), "old program"));
    // Execute bits for owner and others are set here so the tests can see whether replacing the
    // file keeps them.
    QVERIFY(QFile::setPermissions(app("velk"), QFile::permissions(app("velk"))
                                                   | QFileDevice::ExeOwner | QFileDevice::ExeOther));
    QVERIFY(TestPackages::writeFile(app("libdc.so"), "old library"));
    QVERIFY(TestPackages::writeFile(app("Resources/notes.txt"), "old notes"));
    // Two staged files replace existing ones, and the third goes into folders that do not exist
    // yet.
    QVERIFY(TestPackages::writeFile(staged("velk"), "new program"));
    QVERIFY(TestPackages::writeFile(staged("libdc.so"), "new library"));
    QVERIFY(TestPackages::writeFile(staged("plugins/extra/new.so"), "new plugin"));
    installed = TestPackages::readTree(root->filePath("app"));
}

void ClientInstallerTest::replacesFilesKeepingPermissions()
{
    ClientInstaller installer(root->filePath("app/tupdates/client/ready"), root->filePath("app"));
    QVERIFY2(installer.install(), qPrintable(installer.error()));
    QCOMPARE(installer.installedCount(), 3);
    QMap<QString, QByteArray> tree = TestPackages::readTree(root->filePath("app"));
    // keys() returns a copy, so removing entries from tree inside this loop is allowed.
    for (const QString& name : tree.keys()) {
        if (name.startsWith("tupdates/"))
            tree.remove(name);
    }
    const QMap<QString, QByteArray> expected{{"velk", "new program"},
                                             {"libdc.so", "new library"},
                                             {"Resources/notes.txt", "old notes"},
                                             {"plugins/extra/new.so", "new plugin"}};
    QCOMPARE(tree, expected);
    // Both execute bits set in init must survive replacing the content.
    QVERIFY(QFileInfo(app("velk")).isExecutable());
    QVERIFY(QFile::permissions(app("velk")).testFlag(QFileDevice::ExeOther));
}

void ClientInstallerTest::keepsTheUsersData()
{
    const QByteArray mine = "<root>\n\t<client version=\"1.0\" closeFunc=\"hide\" />\n</root>\n";
    QVERIFY(TestPackages::writeFile(app("Resources/profiles/conf.xml"), mine));
    QVERIFY(TestPackages::writeFile(app("view/xml/configuration.xml"), "<conf>mine</conf>"));
    // The staged file changes version and closeFunc and adds lights. After the merge the user's
    // values stay and only lights is new.
    QVERIFY(TestPackages::writeFile(staged("Resources/profiles/conf.xml"),
                                    "<root><client version=\"2.0\" closeFunc=\"closeapp\" lights=\"on\"/></root>"));
    QVERIFY(TestPackages::writeFile(staged("view/xml/configuration.xml"), "<conf>new</conf>"));
    // A staged file under history/ must not appear in the installation at all.
    QVERIFY(TestPackages::writeFile(staged("view/xml/history/configuration.xml/x.xml"), "<conf>odd</conf>"));
    ClientInstaller installer(root->filePath("app/tupdates/client/ready"), root->filePath("app"));
    QVERIFY2(installer.install(), qPrintable(installer.error()));
    QVERIFY(installer.mergeError().isEmpty());
    QCOMPARE(TestPackages::readFile(app("view/xml/configuration.xml")), QByteArray("<conf>mine</conf>"));
    // The shipped configuration.xml is placed beside the user's copy as configuration.default.xml
    // instead of overwriting it.
    QCOMPARE(TestPackages::readFile(app("view/xml/configuration.default.xml")), QByteArray("<conf>new</conf>"));
    QVERIFY(!QFileInfo::exists(app("view/xml/history")));
    const QByteArray conf = TestPackages::readFile(app("Resources/profiles/conf.xml"));
    // On failure the merged file is printed, showing what the merge produced.
    QVERIFY2(conf.contains("<client version=\"1.0\" closeFunc=\"hide\" lights=\"on\""), conf.constData());
    // The user's file as it was stays beside it.
    const QStringList kept = QDir(app("Resources/profiles")).entryList({"conf.xml.*.bak"}, QDir::Files);
    // Exactly one backup must exist, and it must hold the user's bytes from before the merge.
    QCOMPARE(kept.size(), 1);
    QCOMPARE(TestPackages::readFile(app("Resources/profiles/" + kept.first())), mine);
}

void ClientInstallerTest::mergesConfigurations_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("newer");
    QTest::addColumn<QByteArray>("merged"); // empty: no merge possible
    const QByteArray declaration = "<?xml version=\"1.0\"?>\n";
    // Merged rows show the writer's output form: an XML declaration, tab indentation and " />"
    // endings.
    QTest::newRow("new attribute")
        << QByteArray("<root><client a=\"mine\"/></root>") << QByteArray("<root><client a=\"new\" b=\"2\"/></root>")
        << declaration + "<root>\n\t<client a=\"mine\" b=\"2\" />\n</root>\n";
    // When the newer file brings no attribute the user lacks, the user's bytes come back
    // unchanged, with no declaration and no re-indenting.
    QTest::newRow("nothing new") << QByteArray("<root><client a=\"1\" b=\"x\"/></root>")
                                 << QByteArray("<root><client a=\"2\"/></root>")
                                 << QByteArray("<root><client a=\"1\" b=\"x\"/></root>");
    // Elements match by deviceId whatever their position. Matched ones keep their place, and the
    // newer file's unmatched device is appended after them.
    QTest::newRow("devices by id")
        << QByteArray("<root><conf deviceId=\"B\" n=\"mine\"/></root>")
        << QByteArray("<root><conf deviceId=\"A\" n=\"a\"/><conf deviceId=\"B\" n=\"b\" m=\"1\"/></root>")
        << declaration + "<root>\n\t<conf deviceId=\"B\" n=\"mine\" m=\"1\" />\n\t<conf deviceId=\"A\" n=\"a\" />\n</root>\n";
    // A lone element whose name changed is treated as the same element: it takes the new name,
    // keeps the user's x and gains y.
    QTest::newRow("renamed element updated in place")
        << QByteArray("<root><info name=\"old\" x=\"mine\"/></root>")
        << QByteArray("<root><info name=\"new\" x=\"n\" y=\"1\"/></root>")
        << declaration + "<root>\n\t<info name=\"new\" x=\"mine\" y=\"1\" />\n</root>\n";
    QTest::newRow("renamed among kept ones")
        << QByteArray("<root><info name=\"a\"/><info name=\"old\" x=\"mine\"/></root>")
        << QByteArray("<root><info name=\"a\"/><info name=\"new\" y=\"1\"/></root>")
        << declaration + "<root>\n\t<info name=\"a\" />\n\t<info name=\"new\" x=\"mine\" y=\"1\" />\n</root>\n";
    // A user device whose deviceId differs from the newer one is kept, and the newer device is
    // added beside it rather than replacing it.
    QTest::newRow("the user's own device is no renamed one")
        << QByteArray("<root><conf deviceId=\"X\" name=\"mine\"/></root>")
        << QByteArray("<root><conf deviceId=\"ZQA300\" name=\"ZQA300\"/></root>")
        << declaration + "<root>\n\t<conf deviceId=\"X\" name=\"mine\" />\n\t<conf deviceId=\"ZQA300\" name=\"ZQA300\" />\n</root>\n";
    // Comments at document level and inside the root survive the merge and are re-indented with
    // the rest.
    QTest::newRow("comments kept")
        << QByteArray("<?xml version=\"1.0\"?>\n<!-- mine -->\n<root><!-- my keys --><client a=\"mine\"/></root>")
        << QByteArray("<root><client a=\"n\" b=\"2\"/></root>")
        << declaration + "<!-- mine -->\n<root>\n\t<!-- my keys -->\n\t<client a=\"mine\" b=\"2\" />\n</root>\n";
    // A user file that does not parse, or a newer file with a different root element, gives no
    // result.
    QTest::newRow("user's file broken") << QByteArray("<root><client") << QByteArray("<root/>") << QByteArray();
    QTest::newRow("other root") << QByteArray("<root/>") << QByteArray("<other a=\"1\"/>") << QByteArray();
}

void ClientInstallerTest::mergesConfigurations()
{
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, newer);
    QFETCH(QByteArray, merged);
    const std::optional<QByteArray> result = ConfMerge::merge(user, newer);
    // Whether a result exists must agree with whether the row expects merged output.
    QCOMPARE(result.has_value(), !merged.isEmpty());
    if (result)
        QCOMPARE(*result, merged);
    // The file form leaves a file that cannot be merged as it was.
    QVERIFY(TestPackages::writeFile(app("user.xml"), user));
    QVERIFY(TestPackages::writeFile(app("newer.xml"), newer));
    QCOMPARE(ConfMerge::mergeFile(app("newer.xml"), app("user.xml")), !merged.isEmpty());
    // On failure the user's file stays byte for byte. On success it holds exactly what merge()
    // returned above.
    QCOMPARE(TestPackages::readFile(app("user.xml")), merged.isEmpty() ? user : merged);
}

// Two merges in the same second (install.sh run twice, an update right after it) keep two
// backups: each holds what the user's file was before its merge.
void ClientInstallerTest::everyMergeKeepsItsOwnBackup()
{
    const QByteArray first = "<root><client a=\"mine\"/></root>";
    QVERIFY(TestPackages::writeFile(app("conf.xml"), first));
    QVERIFY(TestPackages::writeFile(app("newer1.xml"), "<root><client b=\"1\"/></root>"));
    QVERIFY(TestPackages::writeFile(app("newer2.xml"), "<root><client c=\"2\"/></root>"));
    QVERIFY(ConfMerge::mergeFile(app("newer1.xml"), app("conf.xml")));
    // This is the file after the first merge, which the second merge must back up.
    const QByteArray second = TestPackages::readFile(app("conf.xml"));
    QVERIFY(ConfMerge::mergeFile(app("newer2.xml"), app("conf.xml")));
    // Both backups come from the same file name, and each must hold its own contents rather than
    // one overwriting the other.
    const QStringList backups = QDir(app("")).entryList({"conf.xml.*.bak"}, QDir::Files, QDir::Name);
    QCOMPARE(backups.size(), 2);
    QList<QByteArray> kept;
    for (const QString& name : backups)
        kept.append(TestPackages::readFile(app(name)));
    QVERIFY(kept.contains(first));
    QVERIFY(kept.contains(second));
}

void ClientInstallerTest::failingFileLeavesInstallationAsItWas_data()
{
    QTest::addColumn<QString>("blocked");
    QTest::newRow("first file locked") << "libdc.so";
    QTest::newRow("last file locked") << "velk";
    // A non-empty directory occupies the path where a staged file must be created.
    QTest::newRow("a folder where a file goes") << "plugins/extra/new.so";
}

void ClientInstallerTest::failingFileLeavesInstallationAsItWas()
{
    QFETCH(QString, blocked);
    // Stays empty for the directory case, so the reset below does nothing there.
    std::unique_ptr<ImmutableFile> lock;
    if (blocked == "plugins/extra/new.so") {
        QVERIFY(QDir().mkpath(app(blocked) + "/inside"));
    } else {
        lock = std::make_unique<ImmutableFile>(app(blocked));
        // When the file system cannot make the file immutable, the row is skipped rather than
        // passing for the wrong reason.
        if (!lock->isLocked())
            QSKIP("this file system cannot make a file immutable");
    }
    // The snapshot is retaken after the blocking object is in place, so the extra directory is
    // part of the expected tree.
    installed = TestPackages::readTree(root->filePath("app"));
    ClientInstaller installer(root->filePath("app/tupdates/client/ready"), root->filePath("app"));
    QVERIFY(!installer.install());
    // The error must name the file that blocked the installation.
    QVERIFY(installer.error().contains(blocked));
    // The lock is released before the tree is read back and compared.
    lock.reset();
    // Whole-tree equality: files replaced before the failure must hold their old contents again,
    // and nothing new may remain.
    QCOMPARE(TestPackages::readTree(root->filePath("app")), installed);
    QVERIFY(QFileInfo(app("velk")).isExecutable());
}

// The version the program staged goes into conf.xml's client element, every other byte of the
// settings kept; a conf.xml that cannot be read stays exactly as it was.
void ClientInstallerTest::versionRecord_data()
{
    QTest::addColumn<QByteArray>("conf");
    QTest::addColumn<QByteArray>("staged");
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray conf = "<?xml version=\"1.0\"?>\n<root>\n\t<client language=\"de-DE\" "
                            "version=\"1.0.0\" />\n\t<mouse speed=\"7\" />\n</root>\n";
    // Only the version value changes; the rest of conf, whitespace included, stays byte for byte.
    // The staged file's trailing newline does not become part of the version.
    QTest::newRow("version replaced")
        << conf << QByteArray("2.0.0\n") << true
        << QByteArray(conf).replace("version=\"1.0.0\"", "version=\"2.0.0\"");
    // A missing attribute is appended, and this input comes back in the writer's formatted form.
    QTest::newRow("attribute missing: added")
        << QByteArray("<root><client language=\"en\"/></root>") << QByteArray("2.0.0") << true
        << QByteArray("<root>\n\t<client language=\"en\" version=\"2.0.0\" />\n</root>\n");
    // Without a staged-version file, record() still reports true and conf.xml is left untouched.
    QTest::newRow("nothing staged: nothing written") << conf << QByteArray() << true << conf;
    QTest::newRow("unreadable settings kept") << QByteArray("<root><client") << QByteArray("2.0.0")
                                              << false << QByteArray("<root><client");
}

void ClientInstallerTest::versionRecord()
{
    QFETCH(QByteArray, conf);
    QFETCH(QByteArray, staged);
    QFETCH(bool, recorded);
    QFETCH(QByteArray, expected);
    QVERIFY(TestPackages::writeFile(app("Resources/profiles/conf.xml"), conf));
    // An empty column means the staged-version file is not written at all.
    if (!staged.isEmpty())
        QVERIFY(TestPackages::writeFile(app("tupdates/client/staged-version"), staged));
    ClientVersionRecord record(root->filePath("app"));
    QCOMPARE(record.record(), recorded);
    QCOMPARE(TestPackages::readFile(app("Resources/profiles/conf.xml")), expected);
}

ZQA_TEST_CLASS(ClientInstallerTest)
#include "clientinstallertest.moc"
