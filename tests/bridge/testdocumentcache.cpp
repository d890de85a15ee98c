// The cache keeps documents in UTF-8, yet its text must be the text a QString cache would hold,
// byte for byte, in what it answers, parses and writes: pugixml's output is taken as
// QString::fromUtf8 takes it (what is no UTF-8 becomes U+FFFD, a leading byte order mark goes),
// a file's text as it was read (a byte order mark after the first one stays).
//
// The commands keep the document last used parsed; every command must still act on the cached
// text as it is now, whatever changed it since.

#include "documentbridge.h"
#include "zqa_test.h"

#include "documents/documentcache.h"
#include "platform/textfile.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString json(const QJsonObject& object)
{
    // Compact form, so a request is one line of JSON with no added white space.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString query(const QString& file, const QString& xpath)
{
    // A queryProfile request on a file relative to the bridge's directory.
    return json({{"funcname", "queryProfile"}, {"filePath", file}, {"xpath", xpath}});
}

} // namespace

class TestDocumentCache : public QObject {
    Q_OBJECT

private slots:
    void storedAsQStringWouldHoldIt_data();
    void storedAsQStringWouldHoldIt();
    void readTextKeptAsRead_data();
    void readTextKeptAsRead();
    void characterReferenceToASurrogate();
    void keptDocumentFollowsTheText_data();
    void keptDocumentFollowsTheText();
    void keptDocumentFollowsAStoredText();
};

void TestDocumentCache::storedAsQStringWouldHoldIt_data()
{
    // Bytes given to the cache as if pugixml had written them.
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("ascii") << QByteArray("<?xml version=\"1.0\"?>\n<r a=\"1\" />\n");
    QTest::newRow("two to four bytes") << QByteArray("<r a=\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\" />");
    QTest::newRow("noncharacters") << QByteArray("<r a=\"\xEF\xBF\xBF\xEF\xB7\x90\xF4\x8F\xBF\xBF\" />");
    QTest::newRow("encoded surrogate") << QByteArray("<r a=\"\xED\xA0\x80\" />");
    QTest::newRow("overlong") << QByteArray("<r a=\"\xC0\xAF\xE0\x80\xAF\" />");
    QTest::newRow("above U+10FFFF") << QByteArray("<r a=\"\xF4\x90\x80\x80\" />");
    QTest::newRow("stray continuation") << QByteArray("<r a=\"x\x80y\" />");
    QTest::newRow("cut at the end") << QByteArray("<r/>\xE2\x82");
    QTest::newRow("byte order mark first") << QByteArray("\xEF\xBB\xBF<r/>");
    QTest::newRow("two byte order marks") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF<r/>");
    QTest::newRow("byte order mark later") << QByteArray("<r>\xEF\xBB\xBF</r>");
    // The length is passed so the NUL and what follows stay in the array; the char pointer alone
    // would stop at the NUL.
    QTest::newRow("NUL") << QByteArray("<r/>\0<s/>", 9);
    QTest::newRow("long, non-ASCII at the end") << QByteArray(1000, 'a') + "\xC3";
}

void TestDocumentCache::storedAsQStringWouldHoldIt()
{
    QFETCH(QByteArray, written);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("doc.xml"));
    DocumentCache cache;
    // toStdString uses the array's size, so an embedded NUL reaches the cache.
    cache.storeUtf8(path, written.toStdString());

    // As QString::fromStdString takes pugixml's output: NULs included.
    const QString expected = QString::fromUtf8(written.constData(), written.size());
    // All three views must agree: the text, the UTF-8 copy (which carries re-encoded replacement
    // characters, not the bytes as written) and the file after the write-out.
    QCOMPARE(cache.text(path), expected);
    QCOMPARE(QByteArray::fromStdString(cache.utf8(path)), expected.toUtf8());
    // Writing out must succeed before the file is read back and compared.
    QVERIFY(cache.flushDocuments());
    QCOMPARE(DocumentBridge::readFile(path), expected.toUtf8());
}

void TestDocumentCache::readTextKeptAsRead_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("UTF-8, carriage returns") << QByteArray("<r a=\"\xC3\xA9\"/>\r\n<s/>\r<t/>\r\n");
    QTest::newRow("NUL") << QByteArray("<r/>\0<s/>", 9);
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF<r/>\n");
    QTest::newRow("two byte order marks") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF<r/>\n");
    // Length given because the UTF-16 bytes hold NULs.
    QTest::newRow("UTF-16 with its byte order mark") << QByteArray("\xFF\xFE<\0r\0/\0>\0", 10);
    QTest::newRow("not UTF-8, carriage returns") << QByteArray("<r a=\"\xE9\"/>\r\n<s/>\r\n");
    QTest::newRow("carriage return inside a character") << QByteArray("<r a=\"\xC3\r\xA9\"/>\n");
}

// Read, then written back unchanged (a reset onto itself marks it).
void TestDocumentCache::readTextKeptAsRead()
{
    QFETCH(QByteArray, file);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("doc.xml"));
    QVERIFY(DocumentBridge::writeFile(path, file));
    // The reference text is what platform::readTextFile makes of the file; the cache must hold
    // exactly that, carriage returns and all.
    const QString read = *platform::readTextFile(path);
    DocumentCache cache;
    QVERIFY(cache.open(path));
    QCOMPARE(cache.text(path), read);
    // The self-copy marks the path, so flushDocuments writes the cached text out; the file is then
    // compared with read re-encoded as UTF-8, not with the bytes first written.
    cache.copy(path, path);
    QVERIFY(cache.flushDocuments());
    QCOMPARE(DocumentBridge::readFile(path), read.toUtf8());
}

// pugixml writes the character reference &#xD800; as the bytes of a surrogate, which a QString
// holds as three U+FFFD: so do the cached text, the answers and the file.
void TestDocumentCache::characterReferenceToASurrogate()
{
    // Each DocumentBridge works over its own set of fixture documents; path() resolves a name
    // inside that set.
    DocumentBridge bridge;
    QVERIFY(DocumentBridge::writeFile(bridge.path("odd.xml"), "<r><k a=\"&#xD800;\" b=\"1\"/></r>"));
    // The edit makes pugixml write the document out again, which is where the reference becomes
    // raw surrogate bytes in the cached text.
    QCOMPARE(bridge.request(R"({"funcname":"modifyProfile","filePath":"odd.xml","xpath":"/r/k","attribute":"b","attributeValue":"2"})"),
             QStringLiteral("ok:modifyProfile success!"));
    const QString replaced = QString(3, QChar::ReplacementCharacter);
    // As pugixml prints a single node: a space before "/>" and a trailing newline.
    const QString expected = QStringLiteral("<k a=\"%1\" b=\"2\" />\n").arg(replaced);
    QCOMPARE(bridge.request(R"({"funcname":"queryProfile","filePath":"odd.xml","xpath":"/r/k"})"),
             QStringLiteral("ok:") + expected);
    // savexml writes the marked document; the file gains the declaration and a tab before the
    // nested node.
    QCOMPARE(bridge.request(R"({"funcname":"savexml"})"), QStringLiteral("ok:save xml success"));
    QCOMPARE(DocumentBridge::readFile(bridge.path("odd.xml")),
             QStringLiteral("<?xml version=\"1.0\"?>\n<r>\n\t%1</r>\n").arg(expected).toUtf8());
}

void TestDocumentCache::keptDocumentFollowsTheText_data()
{
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("answers");
    const QString profile = QStringLiteral("profile.xml");
    // What /root/macro of the untouched profile answers; rows compare against it to show nothing
    // changed.
    const QString macro = QStringLiteral("ok:<macro id=\"m\" />\n");

    // The first query leaves other.xml parsed; the reset puts profile.xml's text under other.xml,
    // so the last query must find /root/macro, which only the new text has.
    QTest::newRow("reset over a queried document")
        << QStringList{query("other.xml", "/library"),
                       json({{"funcname", "resetProfile"}, {"srcFilePath", profile},
                             {"desFilePath", "other.xml"}}),
                       query("other.xml", "/root/macro")}
        << QStringList{"ok:<library>\n\t<profile id=\"9\" name=\"Imported\">\n\t\t<light mode=\"7\" />"
                       "\n\t</profile>\n</library>\n",
                       "ok:resetProfile success", macro};
    // /root/macro sits at level 2, so 999 nested elements below it reach level 1001, one past the
    // 1000-level limit; the edit fails and the kept document must stay as it was.
    const QString nested = QStringLiteral("<n>").repeated(999) + QStringLiteral("</n>").repeated(999);
    QTest::newRow("failed edit of a queried document")
        << QStringList{query(profile, "/root/macro"),
                       json({{"funcname", "modifyProfileEx"}, {"filePath", profile},
                             {"xpath", "/root/macro"}, {"subTreeString", nested}}),
                       query(profile, "/root/macro")}
        << QStringList{macro, "failed:modifyProfileEx load xml file failed!", macro};
    // The element name "a b" goes into the text but cannot be parsed back, so the later query
    // fails instead of answering from the document the edit left parsed.
    QTest::newRow("edit whose text does not parse back")
        << QStringList{query(profile, "/root/macro"),
                       json({{"funcname", "modifyAddProfile"}, {"filePath", profile},
                             {"xpath", "/root/macro"}, {"addNodeName", "a b"},
                             {"attribute", "k"}, {"attributeValue", "1"}}),
                       query(profile, "/root/macro")}
        << QStringList{macro, "ok:modifyAddProfile success",
                       "failed:queryProfile load xml file failed!"};
    // The copy comes from the document as it was read, not from the one being edited.
    QTest::newRow("replace a node by the whole document, one file")
        << QStringList{query(profile, "/root/macro"),
                       json({{"funcname", "modifyReplaceProfile"}, {"srcFilePath", profile},
                             {"desFilePath", profile}, {"srcXpath", "/root"},
                             {"desXpath", "/root/macro"}}),
                       query(profile, "/root/root/macro")}
        << QStringList{macro, "ok:modifyReplaceProfile success", macro};
    // The second edit must act on the text the first one left; the query sees only the last value.
    QTest::newRow("edits in a row")
        << QStringList{json({{"funcname", "modifyProfile"}, {"filePath", profile},
                             {"xpath", "/root/macro"}, {"attribute", "id"}, {"attributeValue", "1"}}),
                       json({{"funcname", "modifyProfile"}, {"filePath", profile},
                             {"xpath", "/root/macro"}, {"attribute", "id"}, {"attributeValue", "2"}}),
                       query(profile, "/root/macro")}
        << QStringList{"ok:modifyProfile success!", "ok:modifyProfile success!",
                       "ok:<macro id=\"2\" />\n"};
}

void TestDocumentCache::keptDocumentFollowsTheText()
{
    QFETCH(QStringList, requests);
    QFETCH(QStringList, answers);
    // A new bridge per row, so each row starts from the fixture documents; answers are compared in
    // order, each before the next request goes out.
    DocumentBridge bridge;
    QVERIFY(bridge.isValid());
    // requests and answers must be the same length, or at() asserts.
    for (int i = 0; i < requests.size(); ++i)
        QCOMPARE(bridge.request(requests.at(i)), answers.at(i));
}

// The main window and tests change texts through the cache, not through the commands.
void TestDocumentCache::keptDocumentFollowsAStoredText()
{
    DocumentBridge bridge;
    // The first query leaves other.xml parsed.
    QCOMPARE(bridge.request(query("other.xml", "//light")), QStringLiteral("ok:<light mode=\"7\" />\n"));
    // Replaces the cached text directly, bypassing every command.
    bridge.cache.store(bridge.path("other.xml"), QStringLiteral("<library><light mode=\"1\"/></library>"));
    // Only passes if the query parses the stored text again instead of reusing the document it
    // kept.
    QCOMPARE(bridge.request(query("other.xml", "//light")), QStringLiteral("ok:<light mode=\"1\" />\n"));
}

ZQA_TEST_CLASS(TestDocumentCache)
#include "testdocumentcache.moc"
