// The document commands keep the document last read parsed. Whatever changes the cached text
// (an edit, a reset, the main window storing a text, a write-out, a file changed on disk behind
// the cache's back), every answer must be the one a fresh parse of the cached text gives, and
// every edit must reach the disk at the next write-out.

#include "documentbridge.h"
#include "zqa_test.h"

#include "documents/documentcache.h"
#include "bridge/pagedocuments.h"
#include "bridge/xml_string_writer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <pugixml.hpp>

namespace {

QString json(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// What queryProfile answers for text, parsed afresh.
QString freshAnswer(const std::string& text, const char* xpath)
{
    pugi::xml_document document;
    if (!document.load_string(text.c_str()))
        return QStringLiteral("failed:queryProfile load xml file failed!");
    xml_string_writer writer;
    for (const pugi::xpath_node& match : document.select_nodes(xpath))
        match.node().print(writer);
    return QStringLiteral("ok:") + QString::fromStdString(writer.result);
}

QString keyCode(const std::string& text, int key)
{
    pugi::xml_document document;
    document.load_string(text.c_str());
    const std::string xpath = "/root/profile/key[@index='" + std::to_string(key) + "']";
    return QString::fromUtf8(document.select_node(xpath.c_str()).node().attribute("code").value());
}

} // namespace

class TestKeptDocument : public QObject {
    Q_OBJECT

private slots:
    void keptWhileTheTextStays();
    void releasedWhenIdle();
    void requestsInAnyOrderAnswerTheCachedText();
};

void TestKeptDocument::keptWhileTheTextStays()
{
    DocumentBridge bridge;
    QVERIFY(bridge.isValid());
    DocumentCache& cache = bridge.cache;
    PageDocuments documents(cache, bridge.appDir());
    const QString profile = bridge.path(QStringLiteral("profile.xml"));
    const QString other = bridge.path(QStringLiteral("other.xml"));
    QCOMPARE(documents.open(profile), PageDocuments::Opened::Yes);
    QCOMPARE(documents.open(other), PageDocuments::Opened::Yes);

    const pugi::xml_document* first = documents.parsed(profile);
    QVERIFY(first);
    QCOMPARE(documents.parsed(profile), first);
    QVERIFY(documents.keeps(profile));

    cache.store(profile, QStringLiteral("<root><macro id=\"stored\"/></root>"));
    QVERIFY(!documents.keeps(profile));
    QCOMPARE(QString::fromUtf8(documents.parsed(profile)->select_node("/root/macro")
                                   .node().attribute("id").value()),
             QStringLiteral("stored"));

    cache.copy(other, profile);
    QVERIFY(!documents.keeps(profile));
    QVERIFY(documents.parsed(profile)->select_node("/library"));

    // Reading another document lets go of the first.
    QVERIFY(documents.parsed(other));
    QVERIFY(documents.keeps(other));
    QVERIFY(!documents.keeps(profile));

    // An edit takes the kept document; its text is parsed afresh when next read.
    std::unique_ptr<pugi::xml_document> edited = documents.editable(other);
    QVERIFY(edited);
    QVERIFY(!documents.keeps(other));
    edited->select_node("//light").node().attribute("mode").set_value("8");
    QVERIFY(documents.store(other, std::move(edited)));
    QVERIFY(!documents.keeps(other));
    QCOMPARE(cache.modified(), (QList<QString>{profile, other}));
    QVERIFY(documents.parsed(other)->select_node("//light[@mode='8']"));

    // A write-out changes no text: the document stays kept.
    QVERIFY(cache.flushDocuments());
    QVERIFY(documents.keeps(other));
}

void TestKeptDocument::releasedWhenIdle()
{
    DocumentBridge bridge;
    QVERIFY(bridge.isValid());
    constexpr int kIdleMs = 100;
    PageDocuments documents(bridge.cache, bridge.appDir(), kIdleMs);
    const QString profile = bridge.path(QStringLiteral("profile.xml"));
    QCOMPARE(documents.open(profile), PageDocuments::Opened::Yes);
    QVERIFY(documents.parsed(profile));
    QVERIFY(documents.keeps(profile));
    QTRY_VERIFY_WITH_TIMEOUT(!documents.keeps(profile), 5000);
    // Parsed again when next asked for, and let go again.
    QVERIFY(documents.parsed(profile)->select_node("/root/macro"));
    QVERIFY(documents.keeps(profile));
    QTRY_VERIFY_WITH_TIMEOUT(!documents.keeps(profile), 5000);
}

// A seeded run of the page's requests on two documents, mixed with what changes texts from
// outside the commands: each query's answer is the fresh parse of the cached text, and after
// the last write-out every document on disk holds its last edit.
void TestKeptDocument::requestsInAnyOrderAnswerTheCachedText()
{
    DocumentBridge bridge;
    QVERIFY(bridge.isValid());
    const QStringList files{QStringLiteral("profile.xml"), QStringLiteral("copy.xml")};
    QVERIFY(DocumentBridge::writeFile(bridge.path(files[1]),
                                      DocumentBridge::readFile(bridge.path(files[0]))));
    const char* const xpath = "/root/profile";
    // The code each key of each document should hold.
    QMap<QString, QString> expected;
    for (const QString& file : files)
        for (int key = 0; key < 3; ++key)
            expected[file + QString::number(key)] = keyCode(
                DocumentBridge::readFile(bridge.path(file)).toStdString(), key);

    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    constexpr int kSteps = 400;
    for (int step = 0; step < kSteps; ++step) {
        const QString file = files[int(random.bounded(2))];
        const QString other = files[file == files[0] ? 1 : 0];
        const QString path = bridge.path(file);
        const int key = int(random.bounded(3));
        const QString where = QStringLiteral("step %1 (seed %2)").arg(step).arg(seed);
        switch (random.bounded(6)) {
        case 0:
        case 1: {
            const QString answer = bridge.request(
                json({{"funcname", "queryProfile"}, {"filePath", file}, {"xpath", xpath}}));
            QVERIFY2(bridge.cache.contains(path), qPrintable(where));
            QVERIFY2(answer == freshAnswer(bridge.cache.utf8(path), xpath), qPrintable(where));
            break;
        }
        case 2: {
            const QString code = QStringLiteral("0x%1").arg(step, 2, 16, QLatin1Char('0'));
            const QString answer = bridge.request(json(
                {{"funcname", "modifyProfile"}, {"filePath", file},
                 {"xpath", QStringLiteral("/root/profile/key[@index='%1']").arg(key)},
                 {"attribute", "code"}, {"attributeValue", code}}));
            QVERIFY2(answer == QStringLiteral("ok:modifyProfile success!"), qPrintable(where));
            expected[file + QString::number(key)] = code;
            break;
        }
        case 3:
            QVERIFY2(bridge.request(json({{"funcname", "resetProfile"}, {"srcFilePath", other},
                                          {"desFilePath", file}}))
                         == QStringLiteral("ok:resetProfile success"),
                     qPrintable(where));
            for (int k = 0; k < 3; ++k)
                expected[file + QString::number(k)] = expected[other + QString::number(k)];
            break;
        case 4: {
            // With nothing cached yet there is nothing to write, and that is answered too.
            QVERIFY2(bridge.request(QStringLiteral(R"({"funcname":"savexml"})"))
                         == QStringLiteral("ok:save xml success"),
                     qPrintable(where));
            break;
        }
        case 5:
            // Someone else rewrites the file: the cache, once it holds the document, does not
            // read it again, so neither answers nor the next write-out may show this.
            if (bridge.cache.contains(path))
                QVERIFY(DocumentBridge::writeFile(path, "<root><profile/></root>"));
            break;
        }
    }
    // One last edit of each, so that the write-out covers both whatever was written before.
    for (const QString& file : files) {
        QCOMPARE(bridge.request(json({{"funcname", "modifyProfile"}, {"filePath", file},
                                      {"xpath", "/root/profile/key[@index='0']"},
                                      {"attribute", "code"}, {"attributeValue", "0xff"}})),
                 QStringLiteral("ok:modifyProfile success!"));
        expected[file + QStringLiteral("0")] = QStringLiteral("0xff");
    }
    QCOMPARE(bridge.request(QStringLiteral(R"({"funcname":"savexml"})")),
             QStringLiteral("ok:save xml success"));
    for (const QString& file : files) {
        const std::string onDisk = DocumentBridge::readFile(bridge.path(file)).toStdString();
        QCOMPARE(QByteArray::fromStdString(onDisk),
                 QByteArray::fromStdString(bridge.cache.utf8(bridge.path(file))));
        for (int key = 0; key < 3; ++key)
            QVERIFY2(keyCode(onDisk, key) == expected[file + QString::number(key)],
                     qPrintable(QStringLiteral("%1 key %2 (seed %3)").arg(file).arg(key).arg(seed)));
    }
}

ZQA_TEST_CLASS(TestKeptDocument)
#include "testkeptdocument.moc"
