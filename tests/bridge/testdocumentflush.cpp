// Writing the cache out when it cannot finish: a file that cannot be written stays modified
// while the files before and after it are written;
// a process killed while writing leaves each document whole, old or new, and its history
// holding whole, listed versions only.

#include "documentbridge.h"
#include "documents/documenthistory.h"
#include "largedocument.h"
#include "zqa_test.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

namespace {

QString rename(const QString& file, const QString& name)
{
    const QJsonObject object{{"funcname", "modifyProfile"}, {"filePath", file},
                             {"xpath", "/library/profile"}, {"attribute", "name"},
                             {"attributeValue", name}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

class TestDocumentFlush : public QObject {
    Q_OBJECT

private slots:
    void failedWriteOutKeepsWhatItHad_data();
    void failedWriteOutKeepsWhatItHad();
    void killedWriteOutLeavesWholeDocuments();
};

void TestDocumentFlush::failedWriteOutKeepsWhatItHad_data()
{
    // Root overrides permissions, so the middle file is blocked by what lies in its way.
    QTest::addColumn<bool>("parentIsFile");
    QTest::newRow("parent is a regular file") << true;
    QTest::newRow("a folder in the file's place") << false;
}

void TestDocumentFlush::failedWriteOutKeepsWhatItHad()
{
    QFETCH(bool, parentIsFile);
    DocumentBridge bridge;
    QVERIFY(bridge.isValid());
    const QStringList files{"first.xml", "sub/second.xml", "third.xml"};
    QVERIFY(QDir().mkpath(bridge.path("sub")));
    for (const QString& file : files)
        QVERIFY(QFile::copy(bridge.path("other.xml"), bridge.path(file)));
    const QByteArray original = DocumentBridge::readFile(bridge.path("third.xml"));
    QList<QString> keys;
    for (const QString& file : files) {
        QCOMPARE(bridge.request(rename(file, "New")), QStringLiteral("ok:modifyProfile success!"));
        keys.append(bridge.path(file));
    }

    const QString blocked = parentIsFile ? bridge.path("sub") : bridge.path("sub/second.xml");
    QVERIFY(QDir(bridge.path("sub")).removeRecursively());
    if (parentIsFile)
        QVERIFY(DocumentBridge::writeFile(blocked, "in the way"));
    else
        QVERIFY(QDir().mkpath(blocked));

    // The blocked file stays modified; the others are written all the same.
    QCOMPARE(bridge.request(R"({"funcname":"savexml"})"), QStringLiteral("failed:save xml failed!"));
    QCOMPARE(DocumentBridge::readFile(keys.at(0)), bridge.cache.text(keys.at(0)).toUtf8());
    QCOMPARE(DocumentBridge::readFile(keys.at(2)), bridge.cache.text(keys.at(2)).toUtf8());
    QVERIFY(DocumentBridge::readFile(keys.at(2)) != original);
    QCOMPARE(bridge.cache.modified(), QList<QString>{keys.at(1)});

    QVERIFY(QFile::remove(blocked) || QDir(blocked).removeRecursively());
    QVERIFY(QDir().mkpath(bridge.path("sub")));
    QCOMPARE(bridge.request(R"({"funcname":"savexml"})"), QStringLiteral("ok:save xml success"));
    for (const QString& key : keys)
        QCOMPARE(DocumentBridge::readFile(key), bridge.cache.text(key).toUtf8());
    QVERIFY(bridge.cache.modified().isEmpty());
    QCOMPARE(QDir(bridge.appDir()).entryList(QDir::Files).size(), 5); // no temporary files left
}

// The helper writes two versions of a large document in turn; it is killed at random moments,
// before, during and between writes. Whatever the moment, the file is one whole version.
void TestDocumentFlush::killedWriteOutLeavesWholeDocuments()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString target = folder.filePath(QStringLiteral("profile.xml"));
    const QByteArray versions[3] = {largeDocument(0).toUtf8(), largeDocument(1).toUtf8(),
                                    largeDocument(2).toUtf8()};
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    constexpr int kRuns = 20;
    int killedWhileWriting = 0;
    for (int run = 0; run < kRuns; ++run) {
        QVERIFY(DocumentBridge::writeFile(target, versions[0]));
        QProcess loop;
        loop.start(QStringLiteral(DOCUMENT_FLUSH_LOOP_PATH), {target});
        QVERIFY(loop.waitForStarted());
        QVERIFY(loop.waitForReadyRead(30000));
        QThread::msleep(random.bounded(150));
        loop.kill();
        QVERIFY(loop.waitForFinished());

        const QByteArray onDisk = DocumentBridge::readFile(target);
        QVERIFY2(onDisk == versions[0] || onDisk == versions[1] || onDisk == versions[2],
                 qPrintable(QStringLiteral("run %1 (seed %2): %3 bytes, not one whole version")
                                .arg(run).arg(seed).arg(onDisk.size())));
        // Every file in the history is a listed, whole version; the one the document replaced
        // last is among them.
        const QString history = DocumentHistory::folderOf(target);
        const QList<DocumentHistory::Version> listed = DocumentHistory::versions(target);
        QCOMPARE(listed.size(), QDir(history).entryList(QDir::Files | QDir::Hidden).size());
        QVERIFY(listed.size() <= DocumentHistory::kKept + 1);
        for (const DocumentHistory::Version& version : listed) {
            const QByteArray kept = DocumentBridge::readFile(history + '/' + version.name);
            QVERIFY2(kept == versions[0] || kept == versions[1] || kept == versions[2],
                     qPrintable(QStringLiteral("run %1 (seed %2): version %3 is not whole")
                                    .arg(run).arg(seed).arg(version.name)));
        }
        if (onDisk != versions[0])
            QVERIFY2(!listed.isEmpty(), "a written document left no version of the one it replaced");
        QVERIFY(QDir(history).removeRecursively());
        const QList<QByteArray> lines = loop.readAllStandardOutput().trimmed().split('\n');
        if (lines.last() == "writing")
            ++killedWhileWriting;
    }
    qInfo("%d of %d kills landed while a document was being written (seed %u)",
          killedWhileWriting, kRuns, seed);
    QVERIFY2(killedWhileWriting > 0, "no kill landed during a write: the test proved nothing");
}

ZQA_TEST_CLASS(TestDocumentFlush)
#include "testdocumentflush.moc"
