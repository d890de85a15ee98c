// The store's rules as a user meets them: a burst of saves is one version, an unchanged file is
// not kept twice, a restore can be undone and can restore the oldest version while an edit is
// pending, a missing document is made from its default, a linked document keeps its link, a
// replace into nothing changes nothing, the exit write-out names only what failed, a save with
// nothing cached is answered, the history is only the page documents', and a failed save is
// told to the page and cleared by the next one that succeeds.

#include "faultflags.h"
#include "storefixture.h"
#include "zqa_test.h"

#include "documents/documenthistory.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

namespace {

// The page document as the page names it, relative to the application directory that run() passes
// first; it is the same file as the fixture's document().
const QString kDocument = QStringLiteral("view/xml/configuration.xml");

// Builds a restoreProfileHistory step for one version name, as StoreFixture::versions() lists it.
QString restore(const QString& version)
{
    return StoreFixture::request(QStringLiteral("restoreProfileHistory"),
                                 {QStringLiteral("filePath"), kDocument,
                                  QStringLiteral("version"), version});
}

// Builds a keep or list history step that names only the file; the tests use it with paths inside
// and outside the page documents.
QString history(const char* command, const QString& file)
{
    return StoreFixture::request(QLatin1String(command), {QStringLiteral("filePath"), file});
}

// A modifyProfile step that sets the light attribute of /root/profile in the page document. On its
// own it leaves an edit pending, which a later save, restore or exit writes out.
QString modify(const char* value)
{
    return StoreFixture::modify(QStringLiteral("light"), QLatin1String(value));
}

} // namespace

// Each slot makes its own StoreFixture, so every case starts from fresh copies of the fixture
// documents and with no history folder.
class TestDocumentStore : public QObject {
    Q_OBJECT

private slots:
    void burstOfSavesIsOneVersion();
    void unchangedFileIsNotKeptTwice();
    void restoreOfTheOldestOfFiftyWithAPendingEdit();
    void restoreNamesTheVersionThatUndoesIt();
    void missingDocumentIsMadeFromItsDefault();
    void linkedDocumentKeepsItsLink();
    void replaceIntoNothingChangesNothing();
    void exitWriteOutNamesOnlyWhatFailed();
    void saveWithNothingCachedIsAnswered();
    void historyIsOnlyThePageDocuments_data();
    void historyIsOnlyThePageDocuments();
    void failedSaveIsToldAndClearedByTheNextOne();
};

void TestDocumentStore::burstOfSavesIsOneVersion()
{
    StoreFixture fixture;
    QVERIFY(fixture.isValid());
    const QByteArray original = StoreFixture::read(fixture.document());
    // A slider dragged: every step is saved at once, moments apart.
    const StoreFixture::Run run = fixture.run({modify("2"), StoreFixture::kSave, modify("3"),
                                               StoreFixture::kSave, modify("4"), StoreFixture::kSave});
    // Three saves in one run must each be answered; filter counts the lines that contain the
    // success text.
    QCOMPARE(run.lines.filter(QStringLiteral("ok:save xml success")).size(), 3);
    // Every step reached the disk; the history holds the document from before the drag.
    QVERIFY(StoreFixture::read(fixture.document()).contains("light=\"4\""));
    // The whole burst makes a single version, and that version holds the bytes from before the
    // first save, not any step in between.
    QCOMPARE(fixture.versions().size(), 1);
    QCOMPARE(StoreFixture::read(fixture.historyFolder() + '/' + fixture.versions().first()), original);
    // The next change, later, keeps the state the drag ended with.
    QVERIFY(fixture.run({modify("5"), StoreFixture::kSave}).exitCode == 0);
    // A separate run adds a second version. versions() lists the oldest first, so last() is the
    // new version and holds the state the burst ended with.
    QCOMPARE(fixture.versions().size(), 2);
    QVERIFY(StoreFixture::read(fixture.historyFolder() + '/' + fixture.versions().last())
                .contains("light=\"4\""));
}

void TestDocumentStore::unchangedFileIsNotKeptTwice()
{
    StoreFixture fixture;
    QVERIFY(fixture.isValid());
    // Two keep requests in one run on an unchanged document must get the same answer.
    const StoreFixture::Run run =
        fixture.run({history("keepProfileHistory", kDocument), history("keepProfileHistory", kDocument)});
    // value() yields an empty string for a missing line instead of indexing out of range.
    QCOMPARE(run.answers().value(0), run.answers().value(1));
    // A copy of the document with the same bytes (not a second name of the file) is not kept.
    QVERIFY(fixture.seedVersions(0));
    const QString copy = fixture.historyFolder() + QStringLiteral("/29990101-000000-000.xml");
    // The store's own version is removed and a byte-identical copy is put in its place; the copy
    // is a separate file, not a link.
    QVERIFY(QFile::remove(fixture.historyFolder() + '/' + fixture.versions().first()));
    QVERIFY(QFile::copy(fixture.document(), copy));
    QVERIFY(fixture.run({history("keepProfileHistory", kDocument)}).exitCode == 0);
    // After the keep, the copy is still the only version: matching bytes are enough for the store
    // to skip keeping the document again.
    QCOMPARE(fixture.versions(), QStringList{QFileInfo(copy).fileName()});
}

void TestDocumentStore::restoreOfTheOldestOfFiftyWithAPendingEdit()
{
    StoreFixture fixture;
    QVERIFY(fixture.isValid());
    // Seeds DocumentHistory::kKept versions, and the oldest of them is the first name versions()
    // returns.
    QVERIFY(fixture.seedVersions(DocumentHistory::kKept));
    const QString oldest = fixture.versions().first();
    const QByteArray oldestBytes = StoreFixture::read(fixture.historyFolder() + '/' + oldest);
    // The modify has no save after it, so an edit is still pending when the restore arrives. In
    // answers(), index 1 is the restore's answer, which comes after the modify's.
    const StoreFixture::Run run = fixture.run({modify("2"), restore(oldest)});
    const QJsonObject answer =
        QJsonDocument::fromJson(run.answers().value(1).mid(3).toUtf8()).object();
    QCOMPARE(answer.value("restored").toString(), oldest);
    QCOMPARE(StoreFixture::read(fixture.document()), oldestBytes);
    // The pending edit was saved first and is a version now.
    bool editKept = false;
    // The pending edit must appear in some version, but its position is not fixed, so every
    // version is searched.
    for (const QString& name : fixture.versions())
        editKept = editKept || StoreFixture::read(fixture.historyFolder() + '/' + name).contains("light=\"2\"");
    QVERIFY(editKept);
}

void TestDocumentStore::restoreNamesTheVersionThatUndoesIt()
{
    StoreFixture fixture;
    QVERIFY(fixture.isValid());
    // This save makes the first version, which holds the document from before the edit.
    QVERIFY(fixture.run({modify("2"), StoreFixture::kSave}).exitCode == 0);
    const QByteArray edited = StoreFixture::read(fixture.document());
    const QString oldest = fixture.versions().first();
    const StoreFixture::Run run = fixture.run({restore(oldest)});
    const QJsonObject answer =
        QJsonDocument::fromJson(run.answers().value(0).mid(3).toUtf8()).object();
    QCOMPARE(answer.value("restored").toString(), oldest);
    // kept names the version the restore made of the document it replaced, which here holds the
    // edited bytes.
    const QString kept = answer.value("kept").toString();
    QCOMPARE(StoreFixture::read(fixture.historyFolder() + '/' + kept), edited);
    // The notice carries the absolute document path, not the relative one the request used.
    QVERIFY(run.lines.contains(QStringLiteral("notice:profileHistoryChanged ") + fixture.document()));
    // Undo: restoring the kept version brings the edit back at once, within the burst window.
    QVERIFY(fixture.run({restore(oldest), restore(kept)}).answers().value(1).startsWith("ok:"));
    QCOMPARE(StoreFixture::read(fixture.document()), edited);
}

void TestDocumentStore::missingDocumentIsMadeFromItsDefault()
{
    StoreFixture fixture;
    QVERIFY(fixture.isValid());
    // The document is removed, so resetProfile must create it from the default that the
    // constructor copied.
    QVERIFY(QFile::remove(fixture.document()));
    const StoreFixture::Run run = fixture.run(
        {StoreFixture::request(QStringLiteral("resetProfile"),
                               {QStringLiteral("srcFilePath"), QStringLiteral("view/xml/configuration.default.xml"),
                                QStringLiteral("desFilePath"), kDocument}),
         StoreFixture::request(QStringLiteral("queryProfile"),
                               {QStringLiteral("filePath"), kDocument, QStringLiteral("xpath"),
                                QStringLiteral("/root/profile")})});
    QCOMPARE(run.answers().value(0), QStringLiteral("ok:resetProfile success"));
    // name="Default" comes from the fixture's default document, which shows that the query read
    // the newly made file.
    QVERIFY(run.answers().value(1).contains(QStringLiteral("name=\"Default\"")));
    QCOMPARE(StoreFixture::read(fixture.document()),
             StoreFixture::read(fixture.appDir() + "view/xml/configuration.default.xml"));
    // A missing source, or a destination outside the page's documents, is still not made.
    const StoreFixture::Run refused = fixture.run(
        {StoreFixture::request(QStringLiteral("resetProfile"),
                               {QStringLiteral("srcFilePath"), QStringLiteral("view/xml/configuration.default.xml"),
                                QStringLiteral("desFilePath"), QStringLiteral("Resources/new.xml")})});
    // A destination under Resources is not a page document: the answer is "none" and no file
    // appears.
    QCOMPARE(refused.answers().value(0), QStringLiteral("none"));
    QVERIFY(!QFile::exists(fixture.appDir() + "Resources/new.xml"));
}

void TestDocumentStore::linkedDocumentKeepsItsLink()
{
    StoreFixture fixture;
    QVERIFY(fixture.isValid());
    // The real file moves to the temporary root, outside the application directory, and the
    // document becomes a symbolic link to it.
    const QString real = fixture.root() + QStringLiteral("real.xml");
    QVERIFY(QFile::rename(fixture.document(), real));
    QVERIFY(QFile::link(real, fixture.document()));
    const QByteArray original = StoreFixture::read(real);
    QVERIFY(fixture.run({modify("2"), StoreFixture::kSave}).exitCode == 0);
    QVERIFY(fixture.run({modify("3"), StoreFixture::kSave}).exitCode == 0);
    // After two saves the document is still a link, and the writes went through it into the real
    // file.
    QVERIFY(QFileInfo(fixture.document()).isSymLink());
    QVERIFY(StoreFixture::read(real).contains("light=\"3\""));
    // Each version is a file of its own holding the bytes the link led to.
    const QStringList versions = fixture.versions();
    QCOMPARE(versions.size(), 2);
    // Versions are regular files, not links. The first holds the original and the second holds the
    // state after the first save.
    for (const QString& name : versions)
        QVERIFY(!QFileInfo(fixture.historyFolder() + '/' + name).isSymLink());
    QCOMPARE(StoreFixture::read(fixture.historyFolder() + '/' + versions.at(0)), original);
    QVERIFY(StoreFixture::read(fixture.historyFolder() + '/' + versions.at(1)).contains("light=\"2\""));
}

void TestDocumentStore::replaceIntoNothingChangesNothing()
{
    StoreFixture fixture;
    QVERIFY(fixture.isValid());
    const QByteArray before = StoreFixture::read(fixture.document());
    const StoreFixture::Run run = fixture.run(
        {StoreFixture::request(QStringLiteral("modifyReplaceProfile"),
                               {QStringLiteral("srcFilePath"), kDocument, QStringLiteral("desFilePath"),
                                kDocument, QStringLiteral("srcXpath"), QStringLiteral("/root/profile"),
                                QStringLiteral("desXpath"), QStringLiteral("/root/nothing")}),
         StoreFixture::kSave});
    // A replace whose destination XPath matches nothing fails with this exact answer, and the save
    // that follows still succeeds.
    QCOMPARE(run.answers(), (QStringList{QStringLiteral("failed:modifyReplaceProfile load xml file failed!"),
                                     QStringLiteral("ok:save xml success")}));
    QCOMPARE(StoreFixture::read(fixture.document()), before);
    // Nothing changed, so no history folder is created at all.
    QVERIFY(!QFileInfo::exists(fixture.historyFolder()));
}

void TestDocumentStore::exitWriteOutNamesOnlyWhatFailed()
{
    StoreFixture fixture;
    QVERIFY(fixture.isValid());
    QVERIFY(QFile::copy(fixture.document(), fixture.appDir() + "view/xml/other.xml"));
    FaultFlags faults;
    // The rule matches paths containing /view/xml/.other, so renames for other.xml fail with
    // EACCES; the paths of configuration.xml do not match.
    QVERIFY(faults.set({QStringLiteral("rename /view/xml/\\.other EACCES")}));
    // Both documents get a pending edit, and exit writes them out; the steps include no save.
    const StoreFixture::Run run = fixture.run(
        {StoreFixture::modify("light", "2", QStringLiteral("view/xml/other.xml")), modify("2"),
         QStringLiteral("exit")},
        &faults);
    // If the check fails, QVERIFY2 prints every output line.
    QVERIFY2(run.lines.contains(QStringLiteral("unsaved:other.xml")), qPrintable(run.lines.join('\n')));
    QVERIFY(StoreFixture::read(fixture.document()).contains("light=\"2\""));
    // The bytes of the document that failed are set aside as a single unsaved-* file in its own
    // history folder; the document that wrote out cleanly gets none.
    const QStringList aside = QDir(DocumentHistory::folderOf(fixture.appDir() + "view/xml/other.xml"))
                                  .entryList({QStringLiteral("unsaved-*")});
    QCOMPARE(aside.size(), 1);
    QCOMPARE(QDir(fixture.historyFolder()).entryList({QStringLiteral("unsaved-*")}), QStringList());
}

void TestDocumentStore::saveWithNothingCachedIsAnswered()
{
    StoreFixture fixture;
    QVERIFY(fixture.isValid());
    // A save with nothing pending gets exactly one line, the usual success answer.
    QCOMPARE(fixture.run({StoreFixture::kSave}).lines, QStringList{QStringLiteral("ok:save xml success")});
}

void TestDocumentStore::historyIsOnlyThePageDocuments_data()
{
    QTest::addColumn<QString>("request");
    // Three files outside the page documents, each with keep, list and restore, give nine rows.
    // velk is a plain file at the top of the application directory.
    for (const char* file : {"Resources/profiles/conf.xml", "velk", "view/index.html"}) {
        QTest::newRow(qPrintable(QStringLiteral("keep %1").arg(file))) << history("keepProfileHistory", file);
        QTest::newRow(qPrintable(QStringLiteral("list %1").arg(file))) << history("listProfileHistory", file);
        QTest::newRow(qPrintable(QStringLiteral("restore %1").arg(file)))
            << StoreFixture::request(QStringLiteral("restoreProfileHistory"),
                                     {QStringLiteral("filePath"), QLatin1String(file),
                                      QStringLiteral("version"), QStringLiteral("20200101-000000-000.xml")});
    }
}

void TestDocumentStore::historyIsOnlyThePageDocuments()
{
    QFETCH(QString, request);
    StoreFixture fixture;
    QVERIFY(fixture.isValid());
    // velk gets known bytes and a history folder with one version, so a restore of it would have
    // something to act on.
    QVERIFY(StoreFixture::write(fixture.appDir() + "velk", "program"));
    QVERIFY(QDir().mkpath(fixture.appDir() + "history/velk"));
    QVERIFY(StoreFixture::write(fixture.appDir() + "history/velk/20200101-000000-000.xml", "x"));
    const StoreFixture::Run run = fixture.run({request});
    // Every request must be refused, velk must keep its bytes, and no history folder may appear
    // beside conf.xml or under view.
    QVERIFY2(run.answers().value(0).startsWith(QStringLiteral("failed:")), qPrintable(run.lines.join('\n')));
    QCOMPARE(StoreFixture::read(fixture.appDir() + "velk"), QByteArray("program"));
    QVERIFY(!QFileInfo::exists(fixture.appDir() + "Resources/profiles/history"));
    QVERIFY(!QFileInfo::exists(fixture.appDir() + "view/history"));
}

void TestDocumentStore::failedSaveIsToldAndClearedByTheNextOne()
{
    StoreFixture fixture;
    QVERIFY(fixture.isValid());
    const QByteArray before = StoreFixture::read(fixture.document());
    FaultFlags faults;
    // ENOSPC is returned on writes to paths containing /view/xml/.configuration, so saving the
    // page document fails while the rule is set.
    QVERIFY(faults.set({QStringLiteral("write /view/xml/\\.configuration ENOSPC")}));
    // The process is driven by hand because the test must change the faults while the store is
    // waiting partway through its steps.
    QProcess store;
    store.setProcessEnvironment(faults.environment());
    store.start(QStringLiteral(DOCUMENT_WRITER_PATH),
                {fixture.appDir(), modify("2"), StoreFixture::kSave, QStringLiteral("wait"), StoreFixture::kSave});
    QStringList lines;
    // Reads whole lines until the store prints waiting, or until 30 s pass with no output.
    while (!lines.contains(QStringLiteral("waiting")) && store.waitForReadyRead(30000)) {
        while (store.canReadLine())
            lines.append(QString::fromUtf8(store.readLine()).trimmed());
    }
    // Told with its reason before the answer; the document on disk is the one before.
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines.at(1).startsWith(QStringLiteral("notice:documentWriteFailed %1 noSpace ")
                                       .arg(fixture.document())));
    QCOMPARE(lines.at(2), QStringLiteral("failed:save xml failed!"));
    QCOMPARE(StoreFixture::read(fixture.document()), before);
    // Space is back: the edit, still held, is saved by the next save, and the page hears so.
    QVERIFY(faults.clear());
    // A line on standard input, followed by closing the channel, lets the store pass the wait and
    // run the last save.
    store.write("\n");
    store.closeWriteChannel();
    QVERIFY(store.waitForFinished());
    lines += QString::fromUtf8(store.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // The second save writes the held edit, and a succeeded notice announces it.
    QVERIFY(lines.contains(QStringLiteral("notice:documentWriteSucceeded ") + fixture.document()));
    QCOMPARE(lines.last(), QStringLiteral("ok:save xml success"));
    QVERIFY(StoreFixture::read(fixture.document()).contains("light=\"2\""));
    // web.log in the application directory records the failure together with the system's message
    // for ENOSPC.
    const QString log = QString::fromUtf8(StoreFixture::read(fixture.appDir() + "web.log"));
    QVERIFY2(log.contains(QStringLiteral("cannot write ")) && log.contains(QStringLiteral("No space left on device")),
             qPrintable(log));
}

ZQA_TEST_CLASS(TestDocumentStore)
#include "testdocumentstore.moc"
