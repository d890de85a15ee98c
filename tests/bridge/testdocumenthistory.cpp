// The history of the page's documents: every save keeps the version it replaced, the newest 50
// stay, a restore puts a version back byte for byte and is itself undoable, and the history
// commands refuse what is not theirs.

#include "documentbridge.h"
#include "zqa_test.h"

#include "documents/documenthistory.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Compacts the object into the one-line JSON text that the bridge's request takes.
QString json(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Builds a modifyProfileEx request that sets the subtree <n v="name"/> at /root/macro of
// profile.xml, so each distinct name gives the cached text a change for the next save to write.
QString setName(const QString& name)
{
    return json({{"funcname", "modifyProfileEx"}, {"filePath", "profile.xml"},
                 {"xpath", "/root/macro"}, {"subTreeString", QStringLiteral("<n v=\"%1\"/>").arg(name)}});
}

const QString kSave = QStringLiteral(R"({"funcname":"savexml"})");

// The versions the list command answers, newest first.
QJsonArray listed(DocumentBridge& bridge)
{
    const QString answer =
        bridge.request(R"({"funcname":"listProfileHistory","filePath":"profile.xml"})");
    // Any answer other than "ok:" gives an empty array, so a failed list shows up as a size
    // mismatch in the caller. The first three characters are dropped before the rest is parsed as
    // JSON.
    if (!answer.startsWith("ok:"))
        return {};
    return QJsonDocument::fromJson(answer.mid(3).toUtf8()).object().value("versions").toArray();
}

QString restore(const QString& version)
{
    return json({{"funcname", "restoreProfileHistory"}, {"filePath", "profile.xml"},
                 {"version", version}});
}

} // namespace

class TestDocumentHistory : public QObject {
    Q_OBJECT

private slots:
    void sixtySavesKeepTheLastFifty();
    void restoreIsByteForByteAndUndoable();
    void unsavedTextIsListedApart();
    void commandsRefuse_data();
    void commandsRefuse();
};

// written[0] is the original file, and written[i] is the file after save i. Version i in the
// newest-first list is the text that save 60 - i replaced, which is written[59 - i]. For example,
// i = 49 gives written[10], the file that the 11th save replaced.
void TestDocumentHistory::sixtySavesKeepTheLastFifty()
{
    DocumentBridge bridge;
    QVERIFY(bridge.isValid());
    const QByteArray original = DocumentBridge::readFile(bridge.path("profile.xml"));
    QList<QByteArray> written{original};
    for (int i = 1; i <= 60; ++i) {
        QCOMPARE(bridge.request(setName(QString::number(i))), QStringLiteral("ok:modifyProfileEx success"));
        QCOMPARE(bridge.request(kSave), QStringLiteral("ok:save xml success"));
        written.append(DocumentBridge::readFile(bridge.path("profile.xml")));
    }
    const QJsonArray versions = listed(bridge);
    QCOMPARE(versions.size(), DocumentHistory::kKept);
    // Newest first: the document before the last save, back to the one before the 11th.
    for (int i = 0; i < versions.size(); ++i) {
        const QString name = versions.at(i).toObject().value("version").toString();
        QCOMPARE(DocumentBridge::readFile(DocumentHistory::versionPath(bridge.path("profile.xml"), name)),
                 written.at(59 - i));
        // Every version here came from a save, so none may carry the unsaved flag.
        QVERIFY(!versions.at(i).toObject().value("unsaved").toBool());
    }
    // Versions beyond kKept must be deleted from the folder, not just left out of the list.
    QCOMPARE(QDir(DocumentHistory::folderOf(bridge.path("profile.xml"))).entryList(QDir::Files).size(),
             DocumentHistory::kKept);
}

void TestDocumentHistory::restoreIsByteForByteAndUndoable()
{
    DocumentBridge bridge;
    QVERIFY(bridge.isValid());
    // Carriage returns and a byte order mark: the cache reads them away, a restore keeps them.
    const QByteArray original = "\xEF\xBB\xBF<root>\r\n\t<macro id=\"m\"/>\r\n</root>\r\n";
    // The bytes go straight to disk, so the BOM and CR LF endings are still there when the cache
    // first reads the file.
    QVERIFY(DocumentBridge::writeFile(bridge.path("profile.xml"), original));
    for (const char* name : {"first", "second"}) {
        QCOMPARE(bridge.request(setName(name)), QStringLiteral("ok:modifyProfileEx success"));
        QCOMPARE(bridge.request(kSave), QStringLiteral("ok:save xml success"));
    }
    const QByteArray second = DocumentBridge::readFile(bridge.path("profile.xml"));
    QJsonArray versions = listed(bridge);
    // Two saves keep two versions, newest first: the text after "first", then the original, which
    // is why index 1 is the oldest.
    QCOMPARE(versions.size(), 2);
    const QString oldest = versions.at(1).toObject().value("version").toString();

    // An edit not yet saved is kept as a version of its own before the restore replaces it.
    QCOMPARE(bridge.request(setName("unsaved")), QStringLiteral("ok:modifyProfileEx success"));
    // The restore answers with the version it restored and the name of the version it kept.
    const QString restored = bridge.request(restore(oldest));
    QVERIFY2(restored.startsWith(QStringLiteral("ok:{\"restored\":\"%1\",\"kept\":").arg(oldest)),
             qPrintable(restored));
    // The file must equal the original byte for byte, BOM and carriage returns included.
    QCOMPARE(DocumentBridge::readFile(bridge.path("profile.xml")), original);
    QCOMPARE(bridge.request(json({{"funcname", "queryProfile"}, {"filePath", "profile.xml"},
                                  {"xpath", "/root/macro"}})),
             QStringLiteral("ok:<macro id=\"m\" />\n"));
    // The restore leaves the cache with nothing modified to write out.
    QVERIFY(bridge.cache.modified().isEmpty());

    versions = listed(bridge);
    // There are four versions, newest first: the unsaved edit, the file as it was after "second",
    // the text after "first", and the original.
    QCOMPARE(versions.size(), 4);
    const auto bytesOf = [&bridge](const QJsonValue& version) {
        return DocumentBridge::readFile(DocumentHistory::versionPath(
            bridge.path("profile.xml"), version.toObject().value("version").toString()));
    };
    QVERIFY(bytesOf(versions.at(0)).contains("<n v=\"unsaved\""));
    QCOMPARE(bytesOf(versions.at(1)), second);
    QCOMPARE(bytesOf(versions.at(3)), original);

    // The restore itself is undone the same way.
    // The restore named the version that undoes it: the newest one.
    const QString undo = versions.at(0).toObject().value("version").toString();
    // The "kept" name in the restore's answer is the newest version, the unsaved edit.
    QCOMPARE(restored, QStringLiteral("ok:{\"restored\":\"%1\",\"kept\":\"%2\"}").arg(oldest, undo));
    // Restoring that version brings the unsaved text back to disk. The file it replaces, the
    // original, becomes the newest version.
    QVERIFY(bridge.request(restore(undo)).startsWith("ok:{\"restored\""));
    QVERIFY(DocumentBridge::readFile(bridge.path("profile.xml")).contains("<n v=\"unsaved\""));
    QCOMPARE(bytesOf(listed(bridge).at(0)), original);
}

void TestDocumentHistory::unsavedTextIsListedApart()
{
    DocumentBridge bridge;
    QVERIFY(bridge.isValid());
    const QString document = bridge.path("profile.xml");
    // keepUnsaved writes text into the history directly, bypassing the cache. Its name starts with
    // "unsaved-", and the list marks it with the unsaved flag.
    const std::optional<QString> name = DocumentHistory::keepUnsaved(document, "<root><kept/></root>");
    QVERIFY(name && name->startsWith("unsaved-"));
    const QJsonArray versions = listed(bridge);
    QCOMPARE(versions.size(), 1);
    QVERIFY(versions.at(0).toObject().value("unsaved").toBool());
    // queryProfileHistory answers the version's text exactly as it was kept.
    QCOMPARE(bridge.request(json({{"funcname", "queryProfileHistory"}, {"filePath", "profile.xml"},
                                  {"version", *name}})),
             QStringLiteral("ok:<root><kept/></root>"));
    // Restoring an unsaved version writes its text to the document as it stands.
    QVERIFY(bridge.request(restore(*name)).startsWith("ok:{\"restored\""));
    QCOMPARE(DocumentBridge::readFile(document), QByteArray("<root><kept/></root>"));
}

void TestDocumentHistory::commandsRefuse_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("answer");
    const auto row = [](const char* name, const QJsonObject& request, const char* answer) {
        QTest::newRow(name) << json(request) << QString::fromLatin1(answer);
    };
    // Rows cover paths that leave the app's folder, version names that are paths, and a version
    // that is not listed. All of these must fail.
    row("list outside", {{"funcname", "listProfileHistory"}, {"filePath", "../outside.xml"}},
        "failed:listProfileHistory failed!");
    row("keep outside", {{"funcname", "keepProfileHistory"}, {"filePath", "../outside.xml"}},
        "failed:keepProfileHistory failed!");
    row("restore a path", {{"funcname", "restoreProfileHistory"}, {"filePath", "profile.xml"},
                           {"version", "../../other.xml"}}, "failed:restoreProfileHistory failed!");
    row("restore no such version", {{"funcname", "restoreProfileHistory"}, {"filePath", "profile.xml"},
                                    {"version", "20200101-000000-000.xml"}},
        "failed:restoreProfileHistory failed!");
    row("query a path", {{"funcname", "queryProfileHistory"}, {"filePath", "profile.xml"},
                         {"version", "../../../outside.xml"}}, "failed:queryProfileHistory failed!");
    // A restore without a version is expected to answer the bare text "none".
    row("restore without version", {{"funcname", "restoreProfileHistory"}, {"filePath", "profile.xml"}},
        "none");
    // Keeping a file that does not exist still answers "ok:", and an empty history lists a null
    // document and no versions.
    row("keep a missing file", {{"funcname", "keepProfileHistory"}, {"filePath", "missing.xml"}}, "ok:");
    row("list a document without history", {{"funcname", "listProfileHistory"}, {"filePath", "missing.xml"}},
        R"(ok:{"document":null,"versions":[]})");
}

void TestDocumentHistory::commandsRefuse()
{
    QFETCH(QString, request);
    QFETCH(QString, answer);
    DocumentBridge bridge;
    QVERIFY(bridge.isValid());
    // Whatever the answer, profile.xml must keep its bytes, and no history folder may appear under
    // the root or the app's folder.
    const QByteArray before = DocumentBridge::readFile(bridge.path("profile.xml"));
    QCOMPARE(bridge.request(request), answer);
    QCOMPARE(DocumentBridge::readFile(bridge.path("profile.xml")), before);
    QVERIFY(!QFileInfo::exists(bridge.root() + "history"));
    QVERIFY(!QFileInfo::exists(bridge.appDir() + "history"));
}

ZQA_TEST_CLASS(TestDocumentHistory)
#include "testdocumenthistory.moc"
