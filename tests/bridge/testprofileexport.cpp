// The profile export file: what saveXmlAs writes, compared byte for byte with a file built here
// from the layout (magic, big-endian length, Base64 of the UTF-8 document), and what
// modifyReplaceProfileEx makes of good and bad files.

#include "documentbridge.h"
#include "zqa_test.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// The bridge takes its requests as compact JSON text.
QString json(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Writes the most significant byte first: 0x0A0B0C0D becomes the bytes 0A 0B 0C 0D.
QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
    return bytes;
}

// The length field counts the Base64 text, not the document. For a 3-byte document that is 4
// characters, so the field is 00 00 00 04, and the file is 12 bytes.
QByteArray exportFile(const QByteArray& xml, quint32 magic = 0x0A0B0C0D)
{
    const QByteArray base64 = xml.toBase64();
    return bigEndian32(magic) + bigEndian32(quint32(base64.size())) + base64;
}

QString saveXmlAs(const QString& xpath, const QString& target)
{
    // Exports the node at xpath from profile.xml into target.
    return json({{"funcname", "saveXmlAs"}, {"srcFilePath", "profile.xml"},
                 {"desFilePath", target}, {"xpath", xpath}});
}

QString importInto(const QString& exportPath, const QString& desXpath)
{
    // Reads an export file into the node at desXpath of other.xml.
    return json({{"funcname", "modifyReplaceProfileEx"}, {"srcFilePath", exportPath},
                 {"desFilePath", "other.xml"}, {"srcXpath", "not used"}, {"desXpath", desXpath}});
}

QString queryOther(const QString& xpath)
{
    return json({{"funcname", "queryProfile"}, {"filePath", "other.xml"}, {"xpath", xpath}});
}

const char* const kDeclaration = "<?xml version=\"1.0\"?>\n";
// What queryProfile answers for /library/profile of other.xml when no import changed it; the
// failing rows expect exactly this.
const char* const kOtherProfile =
    "ok:<profile id=\"9\" name=\"Imported\">\n\t<light mode=\"7\" />\n</profile>\n";

} // namespace

class TestProfileExport : public QObject {
    Q_OBJECT

private slots:
    void exportThenImport();
    void exportOfNothing();
    void import_data();
    void import();
    void exportToUnwritableTarget_data();
    void exportToUnwritableTarget();
};

// The export replaces whatever was at the target, and the source stays unmarked. The import
// keeps the attributes of the node it fills and takes the exported node's children.
void TestProfileExport::exportThenImport()
{
    DocumentBridge bridge;
    QVERIFY(bridge.isValid());
    const QString target = bridge.root() + QStringLiteral("lights.pfd");
    // The target first holds 4096 bytes, more than the export writes. The byte-for-byte compare
    // therefore proves the old content was replaced, not overwritten at the front.
    QVERIFY(DocumentBridge::writeFile(target, QByteArray(4096, 'z')));

    QCOMPARE(bridge.request(saveXmlAs("/root/profile", target)), QStringLiteral("ok:saveXmlAs success"));
    // The exported node's children, as the export writes them; the import check below expects
    // these same lines.
    const QByteArray keys = "\t<key index=\"0\" code=\"0x01,%,0x03,%\" />\n"
                            "\t<key index=\"1\" code=\"0x04,0x05\" />\n"
                            "\t<key index=\"2\" code=\"0x01,0x02,0x03,0x04,%\" />\n";
    QCOMPARE(DocumentBridge::readFile(target),
             exportFile(QByteArray(kDeclaration) + "<profile id=\"1\" name=\"Game\">\n" + keys
                        + "</profile>\n"));
    // Writing an export marks no loaded document as modified.
    QVERIFY(bridge.cache.modified().isEmpty());

    QCOMPARE(bridge.request(importInto(target, "/library/profile")),
             QStringLiteral("ok:modifyReplaceProfile success"));
    QCOMPARE(bridge.request(queryOther("/library/profile")),
             QStringLiteral("ok:<profile id=\"9\" name=\"Imported\">\n") + QString::fromUtf8(keys)
                 + QStringLiteral("</profile>\n"));
    // Only other.xml, the import's destination, is marked modified.
    QCOMPARE(bridge.cache.modified(), QList<QString>{bridge.path("other.xml")});
}

void TestProfileExport::exportOfNothing()
{
    DocumentBridge bridge;
    const QString target = bridge.root() + QStringLiteral("nothing.pfd");
    // An xpath that matches nothing still succeeds and writes the declaration alone, wrapped in
    // the layout.
    QCOMPARE(bridge.request(saveXmlAs("/root/none", target)), QStringLiteral("ok:saveXmlAs success"));
    QCOMPARE(DocumentBridge::readFile(target), exportFile(kDeclaration));
}

void TestProfileExport::import_data()
{
    // QByteArray("") is empty but not null, so the "empty" row writes a zero-byte file, while the
    // "no file" row's null array writes nothing.
    QTest::addColumn<QByteArray>("file"); // empty: no file at all
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("profile"); // what /library/profile holds afterwards

    const QString failed = QStringLiteral("failed:modifyReplaceProfile load xml file failed!");
    const QByteArray good = QByteArray(kDeclaration) + "<profile x=\"1\">\n\t<k n=\"\xC3\xBC\" />\n\t<k />\n</profile>\n";
    QTest::newRow("built from the layout")
        << exportFile(good) << "ok:modifyReplaceProfile success"
        << QString::fromUtf8("ok:<profile id=\"9\" name=\"Imported\">\n\t<k n=\"\xC3\xBC\" />\n\t<k />\n</profile>\n");
    // The same four bytes in reversed order.
    QTest::newRow("little-endian magic") << exportFile(good, 0x0D0C0B0A) << failed << kOtherProfile;
    // 40 bytes are the 8 header bytes plus 32 Base64 characters, fewer than the length field
    // announces.
    QTest::newRow("ends early") << exportFile(good).left(40) << failed << kOtherProfile;
    QTest::newRow("magic only") << bigEndian32(0x0A0B0C0D) << failed << kOtherProfile;
    QTest::newRow("empty") << QByteArray("") << failed << kOtherProfile;
    QTest::newRow("not a document") << exportFile("<profile><k></profile>") << failed << kOtherProfile;
    // Only an exported profile fills a profile: anything else would empty it.
    QTest::newRow("foreign root") << exportFile("<lights><k/></lights>") << failed << kOtherProfile;
    QTest::newRow("export of nothing") << exportFile(kDeclaration) << failed << kOtherProfile;
    // Its text in the default format would hold 200 million tabs; nothing is imported.
    QTest::newRow("nested 20000 deep")
        << exportFile("<profile>" + QByteArray("<k>").repeated(20000) + QByteArray("</k>").repeated(20000) + "</profile>")
        << failed << kOtherProfile;
    QTest::newRow("no file") << QByteArray() << failed << kOtherProfile;
}

void TestProfileExport::import()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, answer);
    QFETCH(QString, profile);
    DocumentBridge bridge;
    const QString path = bridge.root() + QStringLiteral("import.pfd");
    // Only a null array skips writing; see the "file" column.
    if (!file.isNull())
        QVERIFY(DocumentBridge::writeFile(path, file));
    QCOMPARE(bridge.request(importInto(path, "/library/profile")), answer);
    QCOMPARE(bridge.request(queryOther("/library/profile")), profile);
    // A failed import must mark nothing modified, and a successful one must mark something.
    QCOMPARE(bridge.cache.modified().isEmpty(), answer.startsWith("failed"));
}

void TestProfileExport::exportToUnwritableTarget_data()
{
    QTest::addColumn<QString>("occupied"); // a regular file, or a folder, in the target's way
    QTest::addColumn<QString>("target");
    QTest::newRow("parent is a file") << "blocker" << "blocker/export.pfd";
    // The trailing slash tells exportToUnwritableTarget to create a folder named export.pfd where
    // the file would go.
    QTest::newRow("target is a folder") << "export.pfd/" << "export.pfd";
}

void TestProfileExport::exportToUnwritableTarget()
{
    QFETCH(QString, occupied);
    QFETCH(QString, target);
    DocumentBridge bridge;
    if (occupied.endsWith('/'))
        QVERIFY(QDir().mkpath(bridge.root() + occupied));
    else
        QVERIFY(DocumentBridge::writeFile(bridge.root() + occupied, "keep"));
    QCOMPARE(bridge.request(saveXmlAs("/root/lights", bridge.root() + target)),
             QStringLiteral("failed:saveXmlAs desFilePath is failed!"));
    // After the refused export, the blocking file still holds "keep" and the folder is still a
    // folder.
    if (!occupied.endsWith('/'))
        QCOMPARE(DocumentBridge::readFile(bridge.root() + occupied), QByteArray("keep"));
    else
        QVERIFY(QFileInfo(bridge.root() + target).isDir());
}

ZQA_TEST_CLASS(TestProfileExport)
#include "testprofileexport.moc"
