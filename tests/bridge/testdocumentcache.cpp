// The cache keeps documents in UTF-8, yet its text must be the text a QString cache would hold,
// byte for byte, in what it answers, parses and writes: pugixml's output is taken as
// QString::fromUtf8 takes it (what is no UTF-8 becomes U+FFFD, a leading byte order mark goes),
// a file's text as it was read (a byte order mark after the first one stays).

#include "documentbridge.h"
#include "zqa_test.h"

#include "bridge/documentcache.h"
#include "platform/textfile.h"

#include <QTemporaryDir>
#include <QtTest>

class TestDocumentCache : public QObject {
    Q_OBJECT

private slots:
    void storedAsQStringWouldHoldIt_data();
    void storedAsQStringWouldHoldIt();
    void readTextKeptAsRead_data();
    void readTextKeptAsRead();
    void characterReferenceToASurrogate();
};

void TestDocumentCache::storedAsQStringWouldHoldIt_data()
{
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
    QTest::newRow("NUL") << QByteArray("<r/>\0<s/>", 9);
    QTest::newRow("long, non-ASCII at the end") << QByteArray(1000, 'a') + "\xC3";
}

void TestDocumentCache::storedAsQStringWouldHoldIt()
{
    QFETCH(QByteArray, written);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("doc.xml"));
    DocumentCache cache;
    cache.storeUtf8(path, written.toStdString());

    // As QString::fromStdString takes pugixml's output: NULs included.
    const QString expected = QString::fromUtf8(written.constData(), written.size());
    QCOMPARE(cache.text(path), expected);
    QCOMPARE(QByteArray::fromStdString(cache.utf8(path)), expected.toUtf8());
    QVERIFY(cache.flushDocuments());
    QCOMPARE(DocumentBridge::readFile(path), expected.toUtf8());
}

void TestDocumentCache::readTextKeptAsRead_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("two byte order marks") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF<r/>\n");
    QTest::newRow("not UTF-8, carriage returns") << QByteArray("<r a=\"\xE9\"/>\r\n<s/>\r\n");
}

// Read, then written back unchanged (a reset onto itself marks it).
void TestDocumentCache::readTextKeptAsRead()
{
    QFETCH(QByteArray, file);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("doc.xml"));
    QVERIFY(DocumentBridge::writeFile(path, file));
    const QString read = *platform::readTextFile(path);
    DocumentCache cache;
    QVERIFY(cache.open(path));
    QCOMPARE(cache.text(path), read);
    cache.copy(path, path);
    QVERIFY(cache.flushDocuments());
    QCOMPARE(DocumentBridge::readFile(path), read.toUtf8());
}

// pugixml writes the character reference &#xD800; as the bytes of a surrogate, which a QString
// holds as three U+FFFD: so do the cached text, the answers and the file.
void TestDocumentCache::characterReferenceToASurrogate()
{
    DocumentBridge bridge;
    QVERIFY(DocumentBridge::writeFile(bridge.path("odd.xml"), "<r><k a=\"&#xD800;\" b=\"1\"/></r>"));
    QCOMPARE(bridge.request(R"({"funcname":"modifyProfile","filePath":"odd.xml","xpath":"/r/k","attribute":"b","attributeValue":"2"})"),
             QStringLiteral("ok:modifyProfile success!"));
    const QString replaced = QString(3, QChar::ReplacementCharacter);
    const QString expected = QStringLiteral("<k a=\"%1\" b=\"2\" />\n").arg(replaced);
    QCOMPARE(bridge.request(R"({"funcname":"queryProfile","filePath":"odd.xml","xpath":"/r/k"})"),
             QStringLiteral("ok:") + expected);
    QCOMPARE(bridge.request(R"({"funcname":"savexml"})"), QStringLiteral("ok:save xml success"));
    QCOMPARE(DocumentBridge::readFile(bridge.path("odd.xml")),
             QStringLiteral("<?xml version=\"1.0\"?>\n<r>\n\t%1</r>\n").arg(expected).toUtf8());
}

ZQA_TEST_CLASS(TestDocumentCache)
#include "testdocumentcache.moc"
