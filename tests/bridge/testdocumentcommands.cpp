// The document commands through the dispatcher, over the fixture documents: answers, the edits
// they leave in the cache, failure texts, and the cases that get no answer.

#include "documentbridge.h"
#include "zqa_test.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

QString json(const QJsonObject& object)
{
    // Compact JSON, one line per request.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString query(const QString& file, const QString& xpath)
{
    // Builds a queryProfile request; paths are relative to the bridge's directory.
    return json({{"funcname", "queryProfile"}, {"filePath", file}, {"xpath", xpath}});
}

QString modifyProfile(const QString& file, const QString& xpath, const QString& names,
                      const QString& values)
{
    // names and values are ';'-separated lists paired by position, as the modify rows show.
    return json({{"funcname", "modifyProfile"}, {"filePath", file}, {"xpath", xpath},
                 {"attribute", names}, {"attributeValue", values}});
}

// The //light answer for the untouched profile.xml; rows compare against it to show that a failed
// or empty edit changed nothing.
const char* const kLights = "<light id=\"1\" a=\"x\" b=\"y\" />\n<light id=\"2\" a=\"p\" />\n";
// /library/profile of other.xml as a query prints it: tab indentation, and a space before "/>".
const char* const kImported = "<profile id=\"9\" name=\"Imported\">\n\t<light mode=\"7\" />\n</profile>\n";

} // namespace

class TestDocumentCommands : public QObject {
    Q_OBJECT

private slots:
    void commands_data();
    void commands();
    void failures_data();
    void failures();
    void doubleClickTimeOnEveryModifyProfile_data();
    void doubleClickTimeOnEveryModifyProfile();
    void editsReachDiskOnlyWithSavexml();
    void editThatMatchesNothingStillMarks();
    void unparsableTextStaysUntilReset();
    void documentReadOnce();
    void twoKeysForOneFile();
    void textIsParsedAsUtf8UpToNul_data();
    void textIsParsedAsUtf8UpToNul();
};

void TestDocumentCommands::commands_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("check");       // a request sent afterwards, or empty
    QTest::addColumn<QString>("checkAnswer");

    const QString profile = QStringLiteral("profile.xml");
    // A row with no check sends only the request; commands() skips the empty check.
    auto row = [](const char* name, const QString& request, const QString& answer,
                  const QString& check = QString(), const QString& checkAnswer = QString()) {
        QTest::newRow(name) << request << answer << check << checkAnswer;
    };

    row("query one node", query(profile, "/root/lights/light[@id='2']"),
        "ok:<light id=\"2\" a=\"p\" />\n");
    row("query several", query(profile, "//light"), QStringLiteral("ok:") + kLights);
    row("query with children", query(profile, "/root/lights"),
        "ok:<lights>\n\t<light id=\"1\" a=\"x\" b=\"y\" />\n\t<light id=\"2\" a=\"p\" />\n</lights>\n");
    // A path that matches nothing, one that matches only attributes and one that does not compile
    // all give "ok:" with an empty text, not a failure.
    row("query nothing", query(profile, "/root/none"), "ok:");
    row("query attribute", query(profile, "//@id"), "ok:");
    row("query bad xpath", query(profile, "//["), "ok:");
    // Counts the children of the match: /root/profile holds three key nodes.
    row("count children", R"({"funcname":"nodeCounterProfile","filePath":"profile.xml","xpath":"/root/profile"})",
        "ok:3");
    // Only the first match in document order is counted: /root/lights comes before its own light
    // children, so the answer is its two children.
    row("count first match", R"({"funcname":"nodeCounterProfile","filePath":"profile.xml","xpath":"//light | /root/lights"})",
        "ok:2");
    row("count nothing", R"({"funcname":"nodeCounterProfile","filePath":"profile.xml","xpath":"/none"})",
        "ok:0");

    // "1;" splits into "1" and an empty value, so a becomes 1 and b becomes empty, and only light
    // 1 matches.
    row("modify a;b with 1;", modifyProfile(profile, "//light[@id='1']", "a;b", "1;"),
        "ok:modifyProfile success!", query(profile, "//light"),
        "ok:<light id=\"1\" a=\"1\" b=\"\" />\n<light id=\"2\" a=\"p\" />\n");
    // Light 2 has no b and gets none: only existing attributes are set.
    row("modify creates no attribute", modifyProfile(profile, "//light", "a;b", "1;2"),
        "ok:modifyProfile success!", query(profile, "//light"),
        "ok:<light id=\"1\" a=\"1\" b=\"2\" />\n<light id=\"2\" a=\"1\" />\n");
    // One value for two names: a gets 3 and b keeps y.
    row("modify name without value", modifyProfile(profile, "//light", "a;b", "3"),
        "ok:modifyProfile success!", query(profile, "//light"),
        "ok:<light id=\"1\" a=\"3\" b=\"y\" />\n<light id=\"2\" a=\"3\" />\n");
    // An edit that matches nothing still reports success.
    row("modify nothing", modifyProfile(profile, "/none", "a", "1"), "ok:modifyProfile success!",
        query(profile, "//light"), QStringLiteral("ok:") + kLights);

    // Expected result: the first match in document order, profile, ends with both new c nodes,
    // while lights is left with no children.
    row("replace children of two matches",
        json({{"funcname", "modifyProfileEx"}, {"filePath", profile},
              {"xpath", "/root/profile | /root/lights"}, {"subTreeString", "<c n=\"1\"/><c n=\"2\"/>"}}),
        "ok:modifyProfileEx success", query(profile, "/root/profile | /root/lights"),
        "ok:<profile id=\"1\" name=\"Game\">\n\t<c n=\"1\" />\n\t<c n=\"2\" />\n</profile>\n<lights />\n");
    // lights and its own light children all match; lights ends with a single c, the matched light
    // nodes having gone with the old children.
    row("replace children of nested matches",
        json({{"funcname", "modifyProfileEx"}, {"filePath", profile},
              {"xpath", "/root/lights | //light"}, {"subTreeString", "<c/>"}}),
        "ok:modifyProfileEx success", query(profile, "/root/lights"),
        "ok:<lights>\n\t<c />\n</lights>\n");

    // A sub-tree that does not parse changes nothing; one of white space only empties.
    const auto lightsSubTree = [&profile](const char* tree) {
        return json({{"funcname", "modifyProfileEx"}, {"filePath", profile},
                     {"xpath", "/root/lights"}, {"subTreeString", tree}});
    };
    row("replace children, sub-tree cut off", lightsSubTree("<c n=\"1\"/><c n="),
        "failed:modifyProfileEx load xml file failed!", query(profile, "//light"),
        QStringLiteral("ok:") + kLights);
    row("replace children, sub-tree not XML", lightsSubTree("not xml"),
        "failed:modifyProfileEx load xml file failed!", query(profile, "//light"),
        QStringLiteral("ok:") + kLights);
    row("replace children, sub-tree unclosed", lightsSubTree("<c><d></c>"),
        "failed:modifyProfileEx load xml file failed!", query(profile, "//light"),
        QStringLiteral("ok:") + kLights);
    // White space alone parses as empty, so the children are removed and nothing is added.
    row("replace children, empty sub-tree", lightsSubTree(" \n"), "ok:modifyProfileEx success",
        query(profile, "/root/lights"), "ok:<lights />\n");

    // Documents nest at most 1000 levels deep (/root/macro is at level 2).
    const auto nested = [](int levels) {
        return QStringLiteral("<n>").repeated(levels) + QStringLiteral("</n>").repeated(levels);
    };
    const auto subTree = [&profile](const QString& tree) {
        return json({{"funcname", "modifyProfileEx"}, {"filePath", profile},
                     {"xpath", "/root/macro"}, {"subTreeString", tree}});
    };
    // 2 + 998 = 1000 levels, the most allowed; /root/macro then has one child, the outermost n.
    row("replace children, 1000 levels deep", subTree(nested(998)), "ok:modifyProfileEx success",
        R"({"funcname":"nodeCounterProfile","filePath":"profile.xml","xpath":"/root/macro"})", "ok:1");
    // 2 + 999 = 1001 levels, so the edit fails and /root/macro stays empty.
    row("replace children, 1001 levels deep", subTree(nested(999)),
        "failed:modifyProfileEx load xml file failed!", query(profile, "/root/macro"),
        "ok:<macro id=\"m\" />\n");

    // Every key node goes, leaving profile empty.
    row("remove", R"({"funcname":"modifyRemoveProfile","filePath":"profile.xml","xpath":"//key"})",
        "ok:modifyRemoveProfile success", query(profile, "/root/profile"),
        "ok:<profile id=\"1\" name=\"Game\" />\n");
    // lights and its light children both match; removing lights first takes the children with it.
    // The check shows the fixture's key codes with their % placeholders.
    row("remove nested", R"({"funcname":"modifyRemoveProfile","filePath":"profile.xml","xpath":"/root/lights | //light"})",
        "ok:modifyRemoveProfile success", query(profile, "/root/*"),
        "ok:<profile id=\"1\" name=\"Game\">\n\t<key index=\"0\" code=\"0x01,%,0x03,%\" />\n"
        "\t<key index=\"1\" code=\"0x04,0x05\" />\n\t<key index=\"2\" code=\"0x01,0x02,0x03,0x04,%\" />\n"
        "</profile>\n<macro id=\"m\" />\n");

    // Empty items in both lists are dropped before pairing by position: names t and v, values 1
    // and 2.
    row("add", json({{"funcname", "modifyAddProfile"}, {"filePath", profile}, {"xpath", "/root/macro"},
                     {"addNodeName", "step"}, {"attribute", "t;;v"}, {"attributeValue", "1;2;"}}),
        "ok:modifyAddProfile success", query(profile, "/root/macro"),
        "ok:<macro id=\"m\">\n\t<step t=\"1\" v=\"2\" />\n</macro>\n");
    // Each light gets its own new s node.
    row("add to every match", json({{"funcname", "modifyAddProfile"}, {"filePath", profile},
                                    {"xpath", "//light"}, {"addNodeName", "s"},
                                    {"attribute", "k"}, {"attributeValue", "1"}}),
        "ok:modifyAddProfile success", query(profile, "//light/s"), "ok:<s k=\"1\" />\n<s k=\"1\" />\n");

    const auto replace = [](const char* srcXpath, const char* desXpath) {
        // Copies a node of other.xml over a node of profile.xml.
        return json({{"funcname", "modifyReplaceProfile"}, {"srcFilePath", "other.xml"},
                     {"desFilePath", "profile.xml"}, {"srcXpath", srcXpath}, {"desXpath", desXpath}});
    };
    // The copy takes the replaced node's place: it becomes the first child of root.
    row("replace first child", replace("/library/profile", "/root/profile"),
        "ok:modifyReplaceProfile success", query(profile, "/root/*[1]"),
        QStringLiteral("ok:") + kImported);
    // Replacing lights, the second child, puts the copy second and leaves macro third.
    row("replace later child", replace("/library/profile", "/root/lights"),
        "ok:modifyReplaceProfile success", query(profile, "/root/*[2] | /root/*[3]"),
        QStringLiteral("ok:") + kImported + "<macro id=\"m\" />\n");
    // A source that matches nothing leaves the node where it was.
    row("replace from nothing", replace("/none", "/root/lights"),
        "failed:modifyReplaceProfile load xml file failed!", query(profile, "//light"),
        QStringLiteral("ok:") + kLights);

    // profile.xml's cached text becomes other.xml's: /root no longer matches and /library/profile
    // does.
    row("reset", R"({"funcname":"resetProfile","srcFilePath":"other.xml","desFilePath":"profile.xml"})",
        "ok:resetProfile success", query(profile, "/library/profile | /root"),
        QStringLiteral("ok:") + kImported);

    const auto hex = [](const char* xpath, const char* args) {
        // Fills the % items of the matched node's code attribute with the comma-separated args, in
        // order.
        return json({{"funcname", "queryHexByte"}, {"filePath", "profile.xml"},
                     {"xpath", xpath}, {"args", args}});
    };
    // Key 0's code "0x01,%,0x03,%" with "0x10,0x20" gives "0x01,0x10,0x03,0x20".
    row("hex placeholders", hex("//key[@index='0']", "0x10,0x20"), "ok:0x01,0x10,0x03,0x20");
    // Empty args are skipped, so ",0x10,,0x20" fills the same two places.
    row("hex empty fillers dropped", hex("//key[@index='0']", ",0x10,,0x20"), "ok:0x01,0x10,0x03,0x20");
    row("hex without placeholder", hex("//key[@index='1']", "0x10"), "ok:0x04,0x05");
    // Key 2 has its % as the fifth item, and it stays unfilled even with an arg given.
    row("hex fifth item stays", hex("//key[@index='2']", "0x10"), "ok:0x01,0x02,0x03,0x04,%");
    // One arg for two placeholders: the second % stays.
    row("hex too few fillers", hex("//key[@index='0']", "0x10"), "ok:0x01,0x10,0x03,%");
    // A node without a code attribute gives an empty answer.
    row("hex without code", hex("/root/macro", "0x10"), "ok:");

    // Nothing to write is answered, so the page never waits for a save that cannot come.
    row("savexml before any document", R"({"funcname":"savexml"})", "ok:save xml success");
    // subTreeString is missing, so the request gets "none" and the check shows profile.xml
    // untouched.
    row("missing member", R"({"funcname":"modifyProfileEx","filePath":"profile.xml","xpath":"/root"})",
        "none", query(profile, "//light"), QStringLiteral("ok:") + kLights);
}

void TestDocumentCommands::commands()
{
    QFETCH(QString, request);
    QFETCH(QString, answer);
    QFETCH(QString, check);
    QFETCH(QString, checkAnswer);
    DocumentBridge bridge;
    // Fails early if the fixture documents were not set up.
    QVERIFY(bridge.isValid());
    QCOMPARE(bridge.request(request), answer);
    if (!check.isEmpty())
        QCOMPARE(bridge.request(check), checkAnswer);
}

void TestDocumentCommands::failures_data()
{
    QTest::addColumn<QString>("command"); // name, and the member that is bad when it has two
    QTest::addColumn<QString>("unparsable");
    QTest::addColumn<QString>("refused");

    const QString profileFailed = QStringLiteral("failed:modifyProfile load xml file failed!");
    const QString replaceFailed = QStringLiteral("failed:modifyReplaceProfile load xml file failed!");
    // The command text goes into the first column unchanged; failures() splits it at the colon.
    auto row = [](const char* command, const QString& unparsable, const QString& refused) {
        QTest::newRow(command) << command << unparsable << refused;
    };
    // For commands whose two failures give the same answer.
    auto same = [&row](const char* command, const QString& failure) { row(command, failure, failure); };
    same("queryProfile", "failed:queryProfile load xml file failed!");
    same("nodeCounterProfile", "failed:nodeCounterProfile load xml file failed!");
    same("modifyProfile", profileFailed);
    same("modifyProfileEx", "failed:modifyProfileEx load xml file failed!");
    same("modifyRemoveProfile", profileFailed);
    same("modifyAddProfile", profileFailed);
    same("queryHexByte", profileFailed);
    same("modifyReplaceProfile:srcFilePath", replaceFailed);
    same("modifyReplaceProfile:desFilePath", replaceFailed);
    same("modifyReplaceProfileEx:desFilePath", replaceFailed);
    same("saveXmlAs:srcFilePath", "failed:saveXmlAs load xml file failed!");
    // No parsing and no failure text.
    row("resetProfile:srcFilePath", "ok:resetProfile success", "none");
    row("resetProfile:desFilePath", "ok:resetProfile success", "none");
}

// One command over a document that does not exist (no answer), one outside the application
// directory (refused, never read), and one that does not parse. The good document in the other
// role stays unmarked.
void TestDocumentCommands::failures()
{
    QFETCH(QString, command);
    QFETCH(QString, unparsable);
    QFETCH(QString, refused);
    // "modifyReplaceProfile:srcFilePath" gives name modifyReplaceProfile and bad srcFilePath;
    // without a colon bad is empty.
    const QString name = command.section(':', 0, 0);
    const QString bad = command.section(':', 1, 1);
    const auto request = [&](const QString& path) {
        // Holds every member any of these commands needs, so each request is complete and only the
        // path under test varies.
        QJsonObject object{{"funcname", name},       {"xpath", "/root"},
                           {"attribute", "a"},        {"attributeValue", "1"},
                           {"subTreeString", "<a/>"}, {"args", "0x01"},
                           {"srcXpath", "/root"},     {"desXpath", "/root"},
                           {"srcFilePath", "profile.xml"}, {"desFilePath", "profile.xml"}};
        // Both commands get their other path outside profile.xml, an absolute path under
        // /nonexistent.
        if (name == "saveXmlAs")
            object.insert("desFilePath", QStringLiteral("/nonexistent/export.pfd"));
        if (name == "modifyReplaceProfileEx")
            object.insert("srcFilePath", QStringLiteral("/nonexistent/export.pfd"));
        // insert overwrites the profile.xml default, so only the member under test changes;
        // single-file commands take the path as filePath.
        object.insert(bad.isEmpty() ? QStringLiteral("filePath") : bad, path);
        return json(object);
    };
    DocumentBridge bridge;
    QVERIFY(bridge.isValid());
    // A document that does not exist gets "none", no answer.
    QCOMPARE(bridge.request(request("missing.xml")), QStringLiteral("none"));
    // A path leading out of the directory is answered with the row's refusal text.
    QCOMPARE(bridge.request(request("../outside.xml")), refused);
    // A refused document never enters the cache.
    QVERIFY(!bridge.cache.contains(bridge.path("../outside.xml")));
    // No document is marked, profile.xml in the other role included.
    QVERIFY(bridge.cache.modified().isEmpty());
    // broken.xml is a fixture whose text does not parse.
    QCOMPARE(bridge.request(request("broken.xml")), unparsable);
}

void TestDocumentCommands::doubleClickTimeOnEveryModifyProfile_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("answer");
    QTest::newRow("complete") << modifyProfile("profile.xml", "//light", "a", "1")
                              << "ok:modifyProfile success!";
    QTest::newRow("members missing") << R"({"funcname":"modifyProfile","filePath":"profile.xml"})"
                                     << "none";
    QTest::newRow("unparsable") << modifyProfile("broken.xml", "/root", "a", "1")
                                << "failed:modifyProfile load xml file failed!";
}

void TestDocumentCommands::doubleClickTimeOnEveryModifyProfile()
{
    QFETCH(QString, request);
    QFETCH(QString, answer);
    DocumentBridge bridge;
    // Complete, incomplete and unparsable modifyProfile requests all record the double-click time
    // once.
    QCOMPARE(bridge.request(request), answer);
    // Exactly one entry after one modifyProfile.
    QCOMPARE(bridge.doubleClickTimes, QList<int>{970});
    bridge.request(query("profile.xml", "/root"));
    // Another command adds no entry.
    QCOMPARE(bridge.doubleClickTimes, QList<int>{970});
}

void TestDocumentCommands::editsReachDiskOnlyWithSavexml()
{
    DocumentBridge bridge;
    // The bytes on disk before the edit.
    const QByteArray original = DocumentBridge::readFile(bridge.path("other.xml"));
    QCOMPARE(bridge.request(modifyProfile("other.xml", "/library/profile", "name", "X")),
             QStringLiteral("ok:modifyProfile success!"));
    // The edit stays in the cache, marked, until savexml.
    QCOMPARE(DocumentBridge::readFile(bridge.path("other.xml")), original);
    QCOMPARE(bridge.cache.modified(), QList<QString>{bridge.path("other.xml")});

    QCOMPARE(bridge.request(R"({"funcname":"savexml"})"), QStringLiteral("ok:save xml success"));
    // Written out in pugixml's form, with the declaration and tab indentation.
    QCOMPARE(DocumentBridge::readFile(bridge.path("other.xml")),
             QByteArray("<?xml version=\"1.0\"?>\n<library>\n\t<profile id=\"9\" name=\"X\">\n"
                        "\t\t<light mode=\"7\" />\n\t</profile>\n</library>\n"));
    // Saving clears the marks but keeps the document cached.
    QVERIFY(bridge.cache.modified().isEmpty());
    QVERIFY(bridge.cache.contains(bridge.path("other.xml")));
}

void TestDocumentCommands::editThatMatchesNothingStillMarks()
{
    DocumentBridge bridge;
    // A query reads the document without marking it.
    bridge.request(query("profile.xml", "/root"));
    QVERIFY(bridge.cache.modified().isEmpty());
    QCOMPARE(bridge.request(R"({"funcname":"modifyRemoveProfile","filePath":"profile.xml","xpath":"/none"})"),
             QStringLiteral("ok:modifyRemoveProfile success"));
    // An edit that matched nothing still marks the document.
    QCOMPARE(bridge.cache.modified(), QList<QString>{bridge.path("profile.xml")});
    // and the cached text is rewritten in pugixml's form, declaration included.
    QVERIFY(bridge.cache.text(bridge.path("profile.xml")).startsWith("<?xml version=\"1.0\"?>\n<root>\n"));
}

void TestDocumentCommands::unparsableTextStaysUntilReset()
{
    DocumentBridge bridge;
    const QString failed = QStringLiteral("failed:queryProfile load xml file failed!");
    QCOMPARE(bridge.request(query("broken.xml", "/root")), failed);
    // The unparsable text stays cached, so the second query fails the same way without reading the
    // file again.
    QCOMPARE(bridge.request(query("broken.xml", "/root")), failed);
    // Reset replaces the text whatever it held; the document is then marked.
    QCOMPARE(bridge.request(R"({"funcname":"resetProfile","srcFilePath":"other.xml","desFilePath":"broken.xml"})"),
             QStringLiteral("ok:resetProfile success"));
    QCOMPARE(bridge.request(query("broken.xml", "/library/profile")),
             QStringLiteral("ok:") + kImported);
    QCOMPARE(bridge.cache.modified(), QList<QString>{bridge.path("broken.xml")});
}

void TestDocumentCommands::documentReadOnce()
{
    DocumentBridge bridge;
    QCOMPARE(bridge.request(query("other.xml", "//light")), QStringLiteral("ok:<light mode=\"7\" />\n"));
    // Changes the file on disk behind the cache.
    QVERIFY(DocumentBridge::writeFile(bridge.path("other.xml"), "<library><light mode=\"1\"/></library>"));
    // Still the first answer: the file is read once, and later commands use the cached text.
    QCOMPARE(bridge.request(query("other.xml", "//light")), QStringLiteral("ok:<light mode=\"7\" />\n"));
}

// Keys are taken as given: a doubled slash makes a second entry for the same file, and the
// write-out writes both, the later-listed last.
void TestDocumentCommands::twoKeysForOneFile()
{
    DocumentBridge bridge;
    bridge.request(modifyProfile("other.xml", "/library/profile", "name", "A"));
    // path("/other.xml") yields a doubled slash, a different key for the same file.
    bridge.request(modifyProfile("/other.xml", "/library/profile", "name", "B"));
    QCOMPARE(bridge.cache.documents().size(), 2);
    QCOMPARE(bridge.cache.modified(),
             (QList<QString>{bridge.path("other.xml"), bridge.path("/other.xml")}));
    QCOMPARE(bridge.request(R"({"funcname":"savexml"})"), QStringLiteral("ok:save xml success"));
    // Both entries are written; the later one, with B, is the one left on disk.
    QVERIFY(DocumentBridge::readFile(bridge.path("other.xml")).contains("name=\"B\""));
}

// The cached text goes to pugixml as UTF-8 whatever the declaration names, and ends at a NUL.
void TestDocumentCommands::textIsParsedAsUtf8UpToNul_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("answer");
    // The declared encoding is ignored: the answer equals the bytes read as UTF-8.
    QTest::newRow("declared Latin-1")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><k n=\"\xC3\xBC\"/></r>")
        << QString::fromUtf8("ok:<k n=\"\xC3\xBC\" />\n");
    // Length 19 keeps the NUL; parsing stops there, so the closing </r> is never seen and the
    // parse fails.
    QTest::newRow("NUL before the end") << QByteArray("<r><k n=\"1\"/>\0</r>", 19)
                                        << QStringLiteral("failed:queryProfile load xml file failed!");
}

void TestDocumentCommands::textIsParsedAsUtf8UpToNul()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, answer);
    DocumentBridge bridge;
    // A new file in the bridge's directory, so it is read for the first time by the query.
    QVERIFY(DocumentBridge::writeFile(bridge.path("declared.xml"), file));
    QCOMPARE(bridge.request(query("declared.xml", "//k")), answer);
}

ZQA_TEST_CLASS(TestDocumentCommands)
#include "testdocumentcommands.moc"
