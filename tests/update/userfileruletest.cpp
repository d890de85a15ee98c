// Which files are the user's is one rule, and every road that installs files follows it: the
// page installer, the Updater's client installer and install.sh (which asks the Updater). One
// table runs against all of them.
#include "clientinstaller.h"
#include "testpackages.h"
#include "update/pagepackageinstaller.h"
#include "userfiles/userfilerule.h"
#include "zqa_test.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// One table, rule_data, drives rule, pageInstaller and clientInstaller row by row; installScript
// uses rows of its own, all placed in one installation and run through install.sh together.
class UserFileRuleTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void rule_data();
    void rule();
    void pageInstaller_data() { rule_data(); }
    void pageInstaller();
    void clientInstaller_data() { rule_data(); }
    void clientInstaller();
    void installScript();

private:
    // The application directory the row's file lands in, with the user's file when userHasIt.
    QString prepare(const QString& relative, bool userHasIt);
    static QStringList incoming(const QString& relative, bool incomingHasDefault);

    std::unique_ptr<QTemporaryDir> app;
};

// Each row gets a new temporary application directory; replacing the pointer deletes the previous
// directory and its files.
void UserFileRuleTest::init()
{
    app = std::make_unique<QTemporaryDir>();
}

void UserFileRuleTest::rule_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("userHasIt");
    QTest::addColumn<bool>("incomingHasDefault");
    QTest::addColumn<QString>("kind");
    // relative is the file's path inside the application directory, userHasIt says whether the
    // user already has that file, incomingHasDefault says whether the package also brings its
    // default variant, and kind is the expected kind name.
    QTest::addColumn<QString>("target");  // empty: not copied

    QTest::newRow("program") << "velk" << true << false << "program" << "velk";
    QTest::newRow("page file") << "view/index.html" << true << false << "program" << "view/index.html";
    // The user's copy is kept and the incoming document goes beside it under its default name.
    QTest::newRow("user's document") << "view/xml/profile1.xml" << true << false << "user"
                                     << "view/xml/profile1.default.xml";
    QTest::newRow("document the user lacks") << "view/xml/profile1.xml" << false << false << "user"
                                             << "view/xml/profile1.xml";
    // An upper-case .XML still counts as a user document, and the default name ends in a
    // lower-case ".default.xml".
    QTest::newRow("upper-case extension") << "view/xml/Profile1.XML" << true << false << "user"
                                          << "view/xml/Profile1.default.xml";
    QTest::newRow("document in a sub-folder") << "view/xml/sub/deep.xml" << true << false << "user"
                                              << "view/xml/sub/deep.default.xml";
    // When the package brings the default itself, the document is not copied at all.
    QTest::newRow("default comes along") << "view/xml/profile1.xml" << true << true << "user" << "";
    QTest::newRow("shipped default") << "view/xml/profile1.default.xml" << true << false
                                     << "program" << "view/xml/profile1.default.xml";
    QTest::newRow("document history") << "view/xml/history/profile1.1.xml" << false << false
                                      << "never" << "";
    // Settings are copied only when the user has none.
    QTest::newRow("user's settings") << "Resources/profiles/conf.xml" << true << false
                                     << "settings" << "";
    QTest::newRow("settings the user lacks") << "Resources/profiles/conf.xml" << false << false
                                             << "settings" << "Resources/profiles/conf.xml";
    QTest::newRow("version record") << "Resources/profiles/installed_versions.ini" << true << false
                                    << "never" << "";
    QTest::newRow("staging") << "tupdates/client/ready/velk" << false << false << "never" << "";
}

QString UserFileRuleTest::prepare(const QString& relative, bool userHasIt)
{
    if (userHasIt)
        TestPackages::writeFile(app->filePath(relative), "the user's");
    return app->path();
}

QStringList UserFileRuleTest::incoming(const QString& relative, bool incomingHasDefault)
{
    QStringList files{relative};
    if (incomingHasDefault)
        files.append(UserFileRule::defaultNameOf(relative));
    return files;
}

void UserFileRuleTest::rule()
{
    QFETCH(QString, relative);
    QFETCH(bool, userHasIt);
    QFETCH(bool, incomingHasDefault);
    QFETCH(QString, kind);
    QFETCH(QString, target);
    // Both the kind and the target are checked against the rule itself.
    QCOMPARE(UserFileRule::kindName(UserFileRule::kindOf(relative)), kind);
    QCOMPARE(UserFileRule::targetOf(relative, userHasIt, incomingHasDefault), target);
}

void UserFileRuleTest::pageInstaller()
{
    QFETCH(QString, relative);
    QFETCH(bool, userHasIt);
    QFETCH(bool, incomingHasDefault);
    QFETCH(QString, target);
    if (!relative.startsWith("view/"))
        QSKIP("the page installer writes below view/ only");
    const QString view = prepare(relative, userHasIt) + "/view";
    QStringList staged;
    for (const QString& file : incoming(relative, incomingHasDefault))
        staged.append(file.mid(5));
    const QString installed = PagePackageInstaller::targetOf(relative.mid(5), view, staged);
    // The installers return an absolute path, or a null string when the file is not copied; an
    // empty target maps to that null string.
    QCOMPARE(installed, target.isEmpty() ? QString() : app->path() + "/" + target);
}

void UserFileRuleTest::clientInstaller()
{
    QFETCH(QString, relative);
    QFETCH(bool, userHasIt);
    QFETCH(bool, incomingHasDefault);
    QFETCH(QString, target);
    const QString folder = prepare(relative, userHasIt);
    // The client installer takes the full relative path, the application directory and every
    // incoming path.
    const QString installed =
        ClientInstaller::targetOf(relative, folder, incoming(relative, incomingHasDefault));
    QCOMPARE(installed, target.isEmpty() ? QString() : folder + "/" + target);
}

// install.sh's own function, with the release's Updater, over an installation holding the
// user's files of every row at once.
void UserFileRuleTest::installScript()
{
    QStringList list;
    QStringList expected;
    struct Row {
        QString relative;
        bool userHasIt;
        bool incomingHasDefault;
        QString kind;
        QString target;
    };
    // All rows share one installation, so each uses its own file name (profile1 to profile4) to
    // keep the rows apart.
    const QList<Row> rows{
        {"velk", true, false, "program", "velk"},
        {"view/xml/profile1.xml", true, false, "user", "view/xml/profile1.default.xml"},
        {"view/xml/Profile2.XML", true, false, "user", "view/xml/Profile2.default.xml"},
        {"view/xml/profile3.xml", false, false, "user", "view/xml/profile3.xml"},
        {"view/xml/profile4.xml", true, true, "user", ""},
        {"view/xml/history/profile1.1.xml", false, false, "never", ""},
        {"Resources/profiles/conf.xml", true, false, "settings", ""},
        {"Resources/profiles/installed_versions.ini", true, false, "never", ""},
    };
    for (const Row& row : rows) {
        prepare(row.relative, row.userHasIt);
        for (const QString& file : incoming(row.relative, row.incomingHasDefault)) {
            list.append(file);
            // Any second incoming file is the default variant, expected as a program file copied
            // to its own name, as in the "shipped default" row.
            const bool isDefault = file != row.relative;
            // Each expected output line is path, tab, kind, tab, target; for example
            // "velk\tprogram\tvelk", with an empty target after the second tab when nothing is
            // copied.
            expected.append(file + "\t" + (isDefault ? "program" : row.kind) + "\t"
                            + (isDefault ? file : row.target));
        }
    }
    QTemporaryDir release;
    QVERIFY(QFile::copy(QStringLiteral(ZQA_APP_DIR "/Updater"), release.filePath("Updater")));
    QVERIFY(TestPackages::writeFile(release.filePath("setup/files.txt"), list.join('\n').toUtf8() + '\n'));
    const QString script = QStringLiteral(ZQA_SOURCE_DIR "/packaging/install.sh");
    QProcess bash;
    // sed cuts the place_files function out of install.sh, from its opening line to the first
    // closing brace at line start, and eval defines it; $1 is the script, $2 the release folder
    // holding the Updater and the list, $3 the installation, and set -e makes any failure a
    // nonzero exit.
    bash.start("bash", {"-c",
                        "set -e; eval \"$(sed -n '/^place_files() {/,/^}/p' \"$1\")\"; here=$2; "
                        "place_files \"$3\" \"$2/setup/files.txt\"",
                        "bash", script, release.path(), app->path()});
    QVERIFY(bash.waitForFinished(30000));
    QCOMPARE(bash.exitCode(), 0);
    // SkipEmptyParts drops the empty piece after the last newline; the lines must come in the
    // order of the list.
    QCOMPARE(QString::fromUtf8(bash.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
             expected);
}

ZQA_TEST_CLASS(UserFileRuleTest)
#include "userfileruletest.moc"
