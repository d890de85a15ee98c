// The "language" setting read by the native rule and by the page's own (languageFor in
// view/js/i18n.js, run with node): both give the same module for every value of one table.

#include "zqa_test.h"

#include "language/languagerule.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One case of the shared table: name tags the data row, setting is the input given to both the
// native and the page rule, and module is the answer both must give.
struct Row {
    const char* name;
    const char* setting;
    const char* module;
};

// The order matters: initTestCase sends the settings to node in this order and pageModules is read
// back by index. The rows show that matching is exact: a different letter case, an underscore, a
// leading space, a language without its region or an unlisted region all fall back to "en". The
// last two use names every JavaScript object answers to, so a rule that looks settings up in a
// plain object would find something for them.
const Row kRows[] = {
    {"en", "en", "en"},
    {"zh", "zh", "zh"},
    {"zh-TW", "zh-TW", "zh-TW"},
    {"zh-HK reads zh-TW", "zh-HK", "zh-TW"},
    {"de-DE", "de-DE", "de-DE"},
    {"ja", "ja", "ja"},
    {"ru", "ru", "ru"},
    {"ko", "ko", "ko"},
    {"empty", "", "en"},
    {"unknown", "xx", "en"},
    {"language part only", "de", "en"},
    {"other letter case", "de-de", "en"},
    {"capitals", "ZH", "en"},
    {"region of another", "zh-CN", "en"},
    {"underscore", "zh_TW", "en"},
    {"space before", " ja", "en"},
    {"a name every script object has", "constructor", "en"},
    {"the prototype's name", "__proto__", "en"},
};

// True only when the file opens and every byte is written; a short write counts as failure.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestLanguageRule : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sameModuleAsThePage_data();
    void sameModuleAsThePage();
    void modulesAreTheSeven();

private:
    QStringList pageModules;  // the page's answer for each row of kRows, in order
};

// The page's rule, from the page's own module, for every setting of the table at once.
void TestLanguageRule::initTestCase()
{
    // findExecutable searches PATH; when node is absent the whole test case fails rather than
    // being skipped.
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    QVERIFY2(!node.isEmpty(), "node is missing: script/bootstrap installs it");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pageScripts = QStringLiteral(ZQA_SOURCE_DIR "/view/js/");
    // The page module and each .js file under texts/ are copied into the temporary folder with the
    // same layout they have in view/js.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("texts"))));
    QVERIFY(QFile::copy(pageScripts + QStringLiteral("i18n.js"), dir.filePath("i18n.js")));
    for (const QString& name : QDir(pageScripts + QStringLiteral("texts")).entryList({"*.js"}))
        QVERIFY(QFile::copy(pageScripts + QStringLiteral("texts/") + name,
                            dir.filePath(QStringLiteral("texts/") + name)));
    // With "type":"module" in package.json, node treats the .js files of this folder as ES
    // modules, so rule.js may use import.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("package.json")), R"({"type":"module"})"));
    // rule.js maps each setting to languageFor's answer. A non-string answer is printed as its
    // type in parentheses, such as "(undefined)", so it fails the comparison instead of breaking
    // the JSON output.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("rule.js")),
                      "import { languageFor } from './i18n.js';\n"
                      "const settings = JSON.parse(process.argv[2]);\n"
                      "console.log(JSON.stringify(settings.map((setting) => {\n"
                      "  const module = languageFor(setting);\n"
                      "  return typeof module === 'string' ? module : `(${typeof module})`;\n"
                      "})));\n"));
    // All settings travel in one JSON array argument, so node runs once for the whole table.
    QJsonArray settings;
    for (const Row& row : kRows)
        settings.append(QString::fromUtf8(row.setting));
    QProcess run;
    run.start(node, {dir.filePath(QStringLiteral("rule.js")),
                     QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact))});
    QVERIFY(run.waitForFinished(30000));
    // A non-zero exit fails with node's standard error as the message.
    QVERIFY2(run.exitCode() == 0, run.readAllStandardError().constData());
    for (const QJsonValue& module : QJsonDocument::fromJson(run.readAllStandardOutput()).array())
        pageModules.append(module.toString());
    // Guards the index pairing: if the output is not an array, or is shorter or longer than kRows,
    // rows would be paired with the wrong page answers.
    QCOMPARE(pageModules.size(), int(std::size(kRows)));
}

void TestLanguageRule::sameModuleAsThePage_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("pageModule");
    // Runs after initTestCase has filled pageModules; value(index) yields an empty string for a
    // missing answer, which then fails the comparison.
    for (int index = 0; index < int(std::size(kRows)); ++index)
        QTest::newRow(kRows[index].name) << QString::fromUtf8(kRows[index].setting)
                                         << QString::fromUtf8(kRows[index].module)
                                         << pageModules.value(index);
}

void TestLanguageRule::sameModuleAsThePage()
{
    QFETCH(QString, setting);
    QFETCH(QString, module);
    QFETCH(QString, pageModule);
    // The native rule and the page rule are each compared with the table, so together they agree
    // with each other on every row.
    QCOMPARE(LanguageRule::moduleFor(setting), module);
    QCOMPARE(pageModule, module);
}

void TestLanguageRule::modulesAreTheSeven()
{
    // The exact list and order of the modules, and each module must map to itself.
    QCOMPARE(LanguageRule::modules(),
             QStringList({"en", "zh", "zh-TW", "de-DE", "ja", "ru", "ko"}));
    for (const QString& module : LanguageRule::modules())
        QCOMPARE(LanguageRule::moduleFor(module), module);
}

ZQA_TEST_CLASS(TestLanguageRule)
#include "testlanguagerule.moc"
