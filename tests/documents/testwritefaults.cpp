// Every place the program writes a user's file, under every fault a user meets: a full disk,
// an I/O error at the sync, a refused rename, a read-only folder, and a kill at each step of the
// write (open, write, sync, rename; link and unlink for the history). Each row runs the store in
// a process of its own with the fault-injection library, then checks what the user is left with:
//
//   - the file on disk is the old one or the new one, whole;
//   - the history lists only whole versions, and holds nothing else;
//   - nothing stray is left, or the next start removes it;
//   - a fault that was not absorbed is reported to the caller with its reason (the answer the
//     page receives and the notice that carries the reason to it) and logged with the file and
//     the system's error;
//   - the next write after the fault goes through.
//
// The write points of the program, and where each is proven:
//
//   page documents: savexml, exit write-out, restore, import ..... rows here
//   export files (saveXmlAs) ...................................... rows here
//   client configuration conf.xml (setConf, language, start at
//     logon, the version record: all through writeConfText) ...... rows here (its checked write)
//   the record of installed versions (VersionRecord) .............. rows here
//   history: keep, prune, the unsaved side file .................. rows here
//   update download (the package file as it arrives) ............. rows here
//   update unpacking (tupdates/<kind>/temp, then ready) ........... rows here
//   the Updater's hand-off (a new Updater put in place) ........... rows here
//   the Updater's install (-update) and its conf.xml merge ........ rows here (the real Updater)
//   page-package install .......................................... rows here (PagePackageInstaller)
//   the crash reporter's summary .................................. rows here (the real CrashReporter)
//   crash dumps (written from the signal handler) ................. crashDumpUnderFaults
//   the log (web.log) ............................................. logUnderFaults
//
// grepWritePoints compares this list with the calls in src/ and tools/ that write files, and
// fails on a file that writes without rows.

#include "faultflags.h"
#include "storefixture.h"
#include "zqa_test.h"

#include "documents/documenthistory.h"
#include "platform/durablefile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtEndian>
#include <QtTest>

namespace {

struct Point {
    const char* name;
    QStringList seed;      // steps run first, without faults
    QStringList steps;     // the write, run with the fault
    QString target;        // the file written, relative to the root (%APP%, %ROOT% allowed)
    QString pattern;       // the paths the fault hits
    QStringList extraRules; // faults that hold in every row of the point
    bool updater = false;  // run by the Updater, which tells its failures its own way
    bool history = false;  // the history's own files (link and unlink rows too); they are
                           // copied (links refused, as on a file system without them), so the
                           // write faults meet them
    QStringList ownFaults = {}; // further rows of this point alone: "<row name>|<rule>"
    QStringList without = {};   // the common faults that cannot meet this write, and why
                                // (a file that is never synced or renamed): "<fault name>"
    bool nextRunClears = false; // what a killed write left is cleared by the next run of the
                                // same writer (an update, a crash report), not by the next start
};

QString documentPattern()
{
    return QStringLiteral("/view/xml/\\.?configuration\\.xml");
}

QList<Point> points()
{
    const QString modify2 = StoreFixture::modify(QStringLiteral("light"), QStringLiteral("2"));
    const QString exportTo = StoreFixture::request(
        QStringLiteral("saveXmlAs"), {QStringLiteral("srcFilePath"),
                                      QStringLiteral("view/xml/configuration.xml"),
                                      QStringLiteral("desFilePath"), QStringLiteral("%ROOT%/exports/profile.pfd"),
                                      QStringLiteral("xpath"), QStringLiteral("/root/profile")});
    const QString import = StoreFixture::request(
        QStringLiteral("modifyReplaceProfileEx"),
        {QStringLiteral("srcFilePath"), QStringLiteral("%ROOT%/exports/profile.pfd"),
         QStringLiteral("desFilePath"), QStringLiteral("view/xml/configuration.xml"),
         QStringLiteral("srcXpath"), QStringLiteral("/root/profile"),
         QStringLiteral("desXpath"), QStringLiteral("/root/profile")});
    const QString document = QStringLiteral("%APP%/view/xml/configuration.xml");
    return {
        {"savexml", {}, {modify2, StoreFixture::kSave}, document, documentPattern(), {}},
        {"exit write-out", {}, {modify2, QStringLiteral("exit")}, document, documentPattern(), {}},
        {"restore", {modify2, StoreFixture::kSave},
         {StoreFixture::request(QStringLiteral("restoreProfileHistory"),
                                {QStringLiteral("filePath"), QStringLiteral("view/xml/configuration.xml"),
                                 QStringLiteral("version"), QStringLiteral("%OLDEST%")})},
         document, documentPattern(), {}},
        {"import", {StoreFixture::modify(QStringLiteral("light"), QStringLiteral("5")), exportTo},
         {import, StoreFixture::kSave}, document, documentPattern(), {}},
        {"export file", {StoreFixture::modify(QStringLiteral("light"), QStringLiteral("7")), exportTo},
         {modify2, exportTo}, QStringLiteral("%ROOT%/exports/profile.pfd"), QStringLiteral("/exports/"), {}},
        {"conf.xml", {},
         {QStringLiteral("write"), QStringLiteral("%APP%/Resources/profiles/conf.xml"),
          QStringLiteral("<root>\n\t<client language=\"de\" autoStart=\"true\"/>\n</root>\n")},
         QStringLiteral("%APP%/Resources/profiles/conf.xml"), QStringLiteral("/Resources/profiles/"), {}},
        {"version record", {QStringLiteral("record"), QStringLiteral("firmware"), QStringLiteral("1.0.0")},
         {QStringLiteral("record"), QStringLiteral("html"), QStringLiteral("2.0.0")},
         QStringLiteral("%APP%/Resources/profiles/installed_versions.ini"),
         QStringLiteral("/Resources/profiles/\\.?installed_versions"), {}},
        {"Updater: conf.xml merge", {QStringLiteral("%NEWERCONF%")},
         {QStringLiteral("merge-conf"), QStringLiteral("%ROOT%/newer-conf.xml"),
          QStringLiteral("%APP%/Resources/profiles/conf.xml")},
         QStringLiteral("%APP%/Resources/profiles/conf.xml"), QStringLiteral("/Resources/profiles/"),
         {}, true},
        {"Updater: install",
         {QStringLiteral("write"), QStringLiteral("%APP%/Resources/tips.txt"), QStringLiteral("old tips\n")},
         {QStringLiteral("client-update"), QStringLiteral("Resources/tips.txt"), QStringLiteral("new tips\n")},
         QStringLiteral("%APP%/Resources/tips.txt"), QStringLiteral("/app/Resources/\\.?tips\\.txt"),
         {}, true, false,
         // The file itself is swapped last, once the new copy is complete and the old one kept.
         {QStringLiteral("killed at the swap|rename /app/Resources/tips\\.txt$ KILL"),
          QStringLiteral("swap refused|rename /app/Resources/tips\\.txt$ EACCES")}},
        {"page-package install",
         {QStringLiteral("write"), QStringLiteral("%APP%/view/tips.txt"), QStringLiteral("old tips\n")},
         {QStringLiteral("page-install"), QStringLiteral("tips.txt"), QStringLiteral("new tips\n")},
         QStringLiteral("%APP%/view/tips.txt"), QStringLiteral("/app/view/\\.?tips\\.txt"), {}, true},
        // The update's package file as it arrives: appended as it comes, verified from its own
        // bytes right after, never synced or renamed (the unpacked files are).
        {"update download", {},
         {QStringLiteral("update"), QStringLiteral("tips.txt"), QStringLiteral("new tips\n")},
         QStringLiteral("%APP%/tupdates/html/ready/tips.txt"),
         QStringLiteral("/tupdates/html/[^/]*\\.download$"), {}, true, false,
         {QStringLiteral("I/O error at write|write /tupdates/html/[^/]*\\.download$ EIO")},
         {QStringLiteral("I/O error at fsync"), QStringLiteral("rename refused"),
          QStringLiteral("killed at fsync"), QStringLiteral("killed at rename")},
         true},
        {"update unpacking", {},
         {QStringLiteral("update"), QStringLiteral("tips.txt"), QStringLiteral("new tips\n")},
         QStringLiteral("%APP%/tupdates/html/ready/tips.txt"), QStringLiteral("/tupdates/html/temp"),
         {}, true, false, {}, {}, true},
        // The new Updater a client package brings, put in place before the old one starts it.
        {"Updater hand-off",
         {QStringLiteral("write"), QStringLiteral("%APP%/Updater"), QStringLiteral("old updater\n")},
         {QStringLiteral("updater-handoff"), QStringLiteral("new updater\n")},
         QStringLiteral("%APP%/Updater"), QStringLiteral("/app/\\.?Updater"), {}, true, false, {}, {},
         true},
        {"crash report summary", {},
         {QStringLiteral("crash-report"), QStringLiteral("0b3f5c1e-7a2d-4e8f-9c61-5d2a7b9e0f14")},
         QStringLiteral("%APP%/crashes/0b3f5c1e-7a2d-4e8f-9c61-5d2a7b9e0f14.txt"),
         QStringLiteral("/crashes/"), {}, true, false, {}, {}, true},
        {"history keep", {},
         {StoreFixture::request(QStringLiteral("keepProfileHistory"),
                                {QStringLiteral("filePath"), QStringLiteral("view/xml/configuration.xml")})},
         document, QStringLiteral("/history/"), {QStringLiteral("link /history/ EXDEV")}, true},
        {"history prune", {QStringLiteral("%SEED50%")}, {modify2, StoreFixture::kSave}, document,
         QStringLiteral("/history/"), {QStringLiteral("link /history/ EXDEV")}, true},
        // The document itself cannot be written, so its text goes aside; the fault hits that.
        {"unsaved side file", {}, {modify2, QStringLiteral("exit")}, document,
         QStringLiteral("/history/.*unsaved"),
         {QStringLiteral("rename /view/xml/\\.configuration EACCES")}, true},
    };
}

struct Fault {
    const char* name;
    QStringList rules; // %P is the point's pattern
    QString reason;    // what a failure must be called; empty for a kill
};

QList<Fault> faults(bool history)
{
    QList<Fault> list{
        {"no space", {QStringLiteral("write %P ENOSPC")}, QStringLiteral("noSpace")},
        {"I/O error at fsync", {QStringLiteral("fsync %P EIO")}, QStringLiteral("ioError")},
        {"rename refused", {QStringLiteral("rename %P EACCES")}, QStringLiteral("denied")},
        {"read-only folder",
         {QStringLiteral("open %P EROFS"), QStringLiteral("mkdir %P EROFS"),
          QStringLiteral("link %P EROFS"), QStringLiteral("rename %P EROFS"),
          QStringLiteral("unlink %P EROFS")},
         QStringLiteral("readOnly")},
        {"killed at open", {QStringLiteral("open %P KILL")}, QString()},
        {"killed at write", {QStringLiteral("write %P KILL")}, QString()},
        {"killed at fsync", {QStringLiteral("fsync %P KILL")}, QString()},
        {"killed at rename", {QStringLiteral("rename %P KILL")}, QString()},
    };
    if (history) {
        list.append({"unlink fails", {QStringLiteral("unlink %P EIO")}, QStringLiteral("ioError")});
        list.append({"killed at link", {QStringLiteral("link %P KILL")}, QString()});
        list.append({"killed at unlink", {QStringLiteral("unlink %P KILL")}, QString()});
    }
    return list;
}

// Whether bytes are one whole XML document or export file (not cut short).
bool isWhole(const QString& path, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return false;
    if (path.endsWith(QLatin1String(".pfd")))
        return bytes.startsWith(QByteArray::fromHex("0a0b0c0d"))
            && qFromBigEndian<quint32>(bytes.constData() + 4) == quint32(bytes.size() - 8);
    if (path.endsWith(QLatin1String(".txt")) || !QFileInfo(path).fileName().contains(QLatin1Char('.')))
        return bytes.endsWith('\n');
    if (path.endsWith(QLatin1String(".ini")))
        return bytes.startsWith('[') && bytes.endsWith('\n');
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

QStringList temporaryFiles(const QString& folder)
{
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        // The Updater's install keeps its own names beside each program file.
        if (platform::isTemporaryName(files.fileName())
            || files.fileName().endsWith(QLatin1String(".update-new"))
            || files.fileName().endsWith(QLatin1String(".update-old")))
            found.append(files.filePath());
    }
    return found;
}

} // namespace

class TestWriteFaults : public QObject {
    Q_OBJECT

private slots:
    void faultsAtEveryWritePoint_data();
    void faultsAtEveryWritePoint();
    void crashDumpUnderFaults_data();
    void crashDumpUnderFaults();
    void grepWritePoints();
    void logUnderFaults_data();
    void logUnderFaults();

private:
    // Runs the seed steps and the point's steps without faults: the file the write makes.
    bool prepare(StoreFixture& fixture, const Point& point, QStringList* steps);
};

bool TestWriteFaults::prepare(StoreFixture& fixture, const Point& point, QStringList* steps)
{
    if (!fixture.isValid() || !QDir().mkpath(fixture.root() + QStringLiteral("exports")))
        return false;
    QStringList seed = point.seed;
    if (seed.removeAll(QStringLiteral("%NEWERCONF%"))
        && !StoreFixture::write(fixture.root() + QStringLiteral("newer-conf.xml"),
                                "<root>\n\t<client language=\"en\" autoStart=\"false\" "
                                "skin=\"dark\"/>\n</root>\n"))
        return false;
    if (seed.removeAll(QStringLiteral("%SEED50%")) && !fixture.seedVersions(DocumentHistory::kKept))
        return false;
    if (!seed.isEmpty() && fixture.run(seed).exitCode != 0)
        return false;
    *steps = point.steps;
    const QStringList versions = fixture.versions();
    steps->replaceInStrings(QStringLiteral("%OLDEST%"), versions.value(0));
    return true;
}

void TestWriteFaults::faultsAtEveryWritePoint_data()
{
    QTest::addColumn<int>("point");
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<QString>("reason");
    const QList<Point> all = points();
    for (int p = 0; p < all.size(); ++p) {
        for (const Fault& fault : faults(all.at(p).history)) {
            if (all.at(p).without.contains(QLatin1String(fault.name)))
                continue;
            QStringList rules = fault.rules;
            rules.replaceInStrings(QStringLiteral("%P"), all.at(p).pattern);
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(all.at(p).name, fault.name)))
                << p << (rules + all.at(p).extraRules) << fault.reason;
        }
        for (const QString& own : all.at(p).ownFaults) {
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(all.at(p).name, own.section('|', 0, 0))))
                << p << (QStringList{own.section('|', 1)} + all.at(p).extraRules) << QString();
        }
    }
}

void TestWriteFaults::faultsAtEveryWritePoint()
{
    QFETCH(int, point);
    QFETCH(QStringList, rules);
    QFETCH(QString, reason);
    const Point row = points().at(point);

    // What the write makes when nothing fails.
    StoreFixture reference;
    QStringList referenceSteps;
    QVERIFY(prepare(reference, row, &referenceSteps));
    QVERIFY(reference.run(referenceSteps).exitCode == 0);
    const QByteArray made = StoreFixture::read(reference.expand(row.target));

    StoreFixture fixture;
    QStringList steps;
    QVERIFY(prepare(fixture, row, &steps));
    const QString target = fixture.expand(row.target);
    const QByteArray old = StoreFixture::read(target);
    FaultFlags faults;
    QVERIFY(faults.set(rules));
    const StoreFixture::Run run = fixture.run(steps, &faults);
    const QStringList fired = faults.fired();
    QVERIFY2(!fired.isEmpty(), "the fault never fired: the row proves nothing");

    // The file is the old one or the new one, whole.
    const QByteArray onDisk = StoreFixture::read(target);
    QVERIFY2(onDisk == old || onDisk == made,
             qPrintable(QStringLiteral("%1 is neither the old nor the new file (%2 bytes)")
                            .arg(target).arg(onDisk.size())));
    QVERIFY(old.isEmpty() || isWhole(target, onDisk));

    // The history holds whole, listed versions only.
    const QStringList listed = fixture.versions();
    const QStringList unsaved = QDir(fixture.historyFolder())
                                    .entryList({QStringLiteral("unsaved-*")}, QDir::Files);
    for (const QString& name : QDir(fixture.historyFolder()).entryList(QDir::Files)) {
        QVERIFY2(listed.contains(name) || unsaved.contains(name), qPrintable(name));
        QVERIFY2(isWhole(name, StoreFixture::read(fixture.historyFolder() + '/' + name)),
                 qPrintable(name + QStringLiteral(" is not whole")));
    }

    if (!run.killed) {
        QCOMPARE(run.exitCode, 0);
        const QString all = run.lines.join(QLatin1Char('\n'));
        const bool reported = all.contains(QLatin1String("\nfailed:"))
            || all.startsWith(QLatin1String("failed:")) || all.contains(QRegularExpression(
                   QStringLiteral("(^|\\n)unsaved:[^\\n]+")))
            || all.contains(QLatin1String("notice:documentWriteFailed"))
            || all.contains(QRegularExpression(QStringLiteral("(^|\\n)elevated:")));
        if (row.history && onDisk == made && !reported) {
            // The history absorbed the fault (a version that could not be pruned stays, a link
            // refused is a copy made instead): nothing is lost, nothing to tell.
        } else {
            QVERIFY2(reported, qPrintable(QStringLiteral("failure not reported: ") + all));
            // Where the fault hit the file itself, the caller learns why, and the log says which
            // file and which error.
            // An update tells the user in the dialog's words: a full disk as such.
            if (!reason.isEmpty() && QString::fromLatin1(row.name).startsWith(QLatin1String("update "))) {
                QVERIFY2(all.contains(reason == QLatin1String("noSpace")
                                          ? QLatin1String("the disk is full")
                                          : QLatin1String("could not be written")),
                         qPrintable(all));
                const QString log = QString::fromUtf8(StoreFixture::read(fixture.appDir() + "web.log"));
                QVERIFY2(log.contains(QStringLiteral("Update Error: ")) && log.contains(QStringLiteral("/tupdates/html/")),
                         qPrintable(log));
            }
            if (!row.history && !row.updater) {
                QVERIFY2(all.contains(reason), qPrintable(all));
                const QString log = QString::fromUtf8(StoreFixture::read(fixture.appDir() + "web.log"));
                QVERIFY2(log.contains(QStringLiteral("cannot write ")) && log.contains(reason),
                         qPrintable(log));
            }
        }
    }

    // The next start removes what a killed write left in the program's folder; the next write
    // goes through, and removes what an earlier one left beside its file (an export's folder).
    QVERIFY(faults.clear());
    QCOMPARE(fixture.run({}).exitCode, 0);
    // What a killed install left beside the program's files is the next install's to clear (the
    // staged package stays until one succeeds, and the Updater clears them before it installs):
    // checked after the next write below.
    if (row.name != QLatin1String("Updater: install") && !row.nextRunClears)
        QCOMPARE(temporaryFiles(fixture.appDir()), QStringList());
    QStringList again = steps;
    if (row.name == QLatin1String("restore")) {
        again = row.steps;
        again.replaceInStrings(QStringLiteral("%OLDEST%"), fixture.versions().value(0));
    }
    const StoreFixture::Run next = fixture.run(again);
    QCOMPARE(next.exitCode, 0);
    QCOMPARE(temporaryFiles(fixture.root()), QStringList());
    QVERIFY2(!next.lines.join('\n').contains(QLatin1String("failed")), qPrintable(next.lines.join('\n')));
    if (QString::fromLatin1(row.name) != QLatin1String("unsaved side file")
        && QString::fromLatin1(row.name) != QLatin1String("restore"))
        QCOMPARE(StoreFixture::read(target), made);
}

// The log (web.log) under faults: the program runs on and saves the user's documents, a line
// the file cannot take goes to standard error with the file and the reason, the file holds
// whole lines only, and the next line after the fault reaches the file.
void TestWriteFaults::logUnderFaults_data()
{
    QTest::addColumn<QString>("rule");
    QTest::newRow("no space") << QStringLiteral("write /app/web\\.log$ ENOSPC");
    QTest::newRow("I/O error") << QStringLiteral("write /app/web\\.log$ EIO");
    QTest::newRow("read-only folder") << QStringLiteral("open /app/web\\.log$ EROFS");
    QTest::newRow("killed at write") << QStringLiteral("write /app/web\\.log$ KILL");
}

void TestWriteFaults::logUnderFaults()
{
    QFETCH(QString, rule);
    // A write that fails and is logged, then a save of the document.
    const QStringList steps{QStringLiteral("write"), QStringLiteral("%ROOT%/missing/notes.txt"),
                            QStringLiteral("notes\n"),
                            StoreFixture::modify(QStringLiteral("light"), QStringLiteral("2")),
                            StoreFixture::kSave};
    StoreFixture reference;
    QVERIFY(reference.isValid());
    QCOMPARE(reference.run(steps).exitCode, 0);
    const QByteArray made = StoreFixture::read(reference.document());

    StoreFixture fixture;
    QVERIFY(fixture.isValid());
    const QString log = fixture.appDir() + QStringLiteral("web.log");
    FaultFlags faults;
    QVERIFY(faults.set({rule}));
    const StoreFixture::Run run = fixture.run(steps, &faults);
    QVERIFY2(!faults.fired().isEmpty(), "the fault never fired: the row proves nothing");
    const QString missing = fixture.expand(QStringLiteral("%ROOT%/missing/notes.txt"));
    if (!run.killed) {
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.answers().value(2).startsWith(QLatin1String("ok:")), qPrintable(run.lines.join('\n')));
        QCOMPARE(StoreFixture::read(fixture.document()), made);
        QVERIFY2(run.errors.contains(QLatin1String("log: cannot ")) && run.errors.contains(missing),
                 qPrintable(run.errors));
    }
    for (const QByteArray& line : StoreFixture::read(log).split('\n'))
        QVERIFY2(line.isEmpty() || line.startsWith('['), line.constData());
    QVERIFY(StoreFixture::read(log).isEmpty() || StoreFixture::read(log).endsWith('\n'));

    QVERIFY(faults.clear());
    const StoreFixture::Run next = fixture.run(steps);
    QCOMPARE(next.exitCode, 0);
    QCOMPARE(StoreFixture::read(fixture.document()), made);
    QVERIFY2(QString::fromUtf8(StoreFixture::read(log)).contains(QStringLiteral("cannot write ") + missing),
             StoreFixture::read(log).constData());
}

// The crash dump under faults. The handler writes it with raw system calls from the signal
// handler (the fault library meets those through syscall()). Whatever the disk does, the crash
// is still handled: the reporter starts with the dump's path, and the process ends with its
// signal. A dump that could not be written whole is removed (the reporter then tells the user
// that none is there) and the handler leaves a line naming it on standard error.
void TestWriteFaults::crashDumpUnderFaults_data()
{
    QTest::addColumn<QString>("rule");
    QTest::newRow("no fault") << QString();
    QTest::newRow("no space") << QStringLiteral("write /app/[^/]*\\.dmp$ ENOSPC");
    QTest::newRow("I/O error at write") << QStringLiteral("write /app/[^/]*\\.dmp$ EIO");
    QTest::newRow("I/O error at fsync") << QStringLiteral("fsync /app/[^/]*\\.dmp$ EIO");
    QTest::newRow("read-only folder") << QStringLiteral("open /app/[^/]*\\.dmp$ EROFS");
}

void TestWriteFaults::crashDumpUnderFaults()
{
    QFETCH(QString, rule);
    StoreFixture fixture;
    QVERIFY(fixture.isValid());
    const QByteArray document = StoreFixture::read(fixture.document());
    FaultFlags faults;
    QVERIFY(faults.set(rule.isEmpty() ? QStringList() : QStringList{rule}));
    const StoreFixture::Run run = fixture.run({QStringLiteral("crash")}, &faults);
    QVERIFY2(rule.isEmpty() || !faults.fired().isEmpty(), "the fault never fired: the row proves nothing");
    QCOMPARE(run.answers(), QStringList{QStringLiteral("crashed")});

    // The crash was handled: the reporter started (detached: it may still be on its way), with
    // the dump's path.
    QTRY_VERIFY(StoreFixture::read(fixture.appDir() + "reporter-started").endsWith('\n'));
    const QString started = QString::fromUtf8(StoreFixture::read(fixture.appDir() + "reporter-started")).trimmed();
    QVERIFY2(started.startsWith(fixture.appDir()) && started.endsWith(QLatin1String(".dmp")),
             qPrintable(started));
    const QStringList dumps = QDir(fixture.appDir()).entryList({QStringLiteral("*.dmp")}, QDir::Files);
    if (rule.isEmpty()) {
        QCOMPARE(dumps, QStringList{QFileInfo(started).fileName()});
        QVERIFY(StoreFixture::read(started).startsWith("MDMP"));
    } else {
        // Nothing half-written is offered; the log says which dump was lost.
        QCOMPARE(dumps, QStringList());
        QVERIFY2(run.errors.contains(QStringLiteral("crash dump %1 could not be written").arg(started)),
                 qPrintable(run.errors));
    }
    QCOMPARE(StoreFixture::read(fixture.document()), document);
}

// Every call in the program that writes a file is one of the known write points, and every
// known write point names where its rows are: a point of the table above, or one of the tables
// of their own (logUnderFaults, crashDumpUnderFaults). A new write call fails here until it
// has rows.
void TestWriteFaults::grepWritePoints()
{
    // file -> the rows that prove its writes ("point: <name>" of the table above, or a test)
    const QMap<QString, QStringList> known{
        {"src/platform/linux/durablefile_linux.cpp", {"point: savexml", "point: conf.xml"}},
        {"src/platform/win/durablefile_win.cpp", {"point: savexml"}},
        {"src/platform/durablefile.cpp", {"point: savexml"}},
        {"src/platform/textfile.cpp", {"point: conf.xml"}},         // start at logon's entry
        {"src/platform/linux/autostart_linux.cpp", {"point: conf.xml"}}, // through textfile
        {"src/platform/linux/filecopy_linux.cpp", {"point: Updater: install", "point: history keep"}},
        {"src/platform/win/replacingfilecopy.cpp", {"point: Updater: install"}},
        {"src/platform/win/filecopy_win.cpp", {"point: Updater: install"}},
        {"src/platform/linux/filelink_linux.cpp", {"point: history keep"}}, // a version as a link
        {"src/platform/win/filelink_win.cpp", {"point: history keep"}},
        {"src/log/cef_log.cpp", {"logUnderFaults"}},
        {"src/documents/checkedwrite.cpp", {"point: savexml", "point: conf.xml"}},
        {"src/documents/documentcache.cpp", {"point: savexml", "point: exit write-out",
                                              "point: import", "point: unsaved side file"}},
        {"src/documents/documenthistory.cpp", {"point: history keep", "point: history prune",
                                                "point: restore"}},
        {"src/documents/profileexportfile.cpp", {"point: export file"}},
        {"src/shell/clientconfiguration.cpp", {"point: conf.xml"}},
        {"src/userfiles/versionrecord.cpp", {"point: version record"}},
        {"src/crash/linux/crashsignals_linux.cpp", {"crashDumpUnderFaults"}},
        // The staged client version (its checked write, rows of conf.xml) and the firmware kept
        // for recovery (the checked copy, rows of the installs).
        {"src/update/updaterun.cpp", {"point: conf.xml", "point: page-package install"}},
        {"src/update/updaterhandoff.cpp", {"point: Updater hand-off"}},
        {"src/update/packageunpacker.cpp", {"point: update unpacking"}},
        {"src/update/pagepackageinstaller.cpp", {"point: page-package install"}},
        {"src/update/psupdatedownloader.cpp", {"point: update download"}},
        {"tools/updater/confmerge.cpp", {"point: Updater: conf.xml merge"}},
        {"tools/updater/clientversionrecord.cpp", {"point: version record"}},
        {"tools/updater/clientinstaller.cpp", {"point: Updater: install"}},
        {"tools/crashreporter/crashreport.cpp", {"point: crash report summary"}},
    };
    // Files that match the calls below but write nothing.
    const QMap<QString, QString> readOnly{
        {"src/platform/linux/processtable_linux.cpp", "reads /proc only (its ::open is O_RDONLY)"},
        {"src/shell/singleinstance.cpp", "a local socket opened ReadWrite, no file"},
    };
    QStringList proofs;
    for (const Point& point : points())
        proofs.append(QStringLiteral("point: ") + QLatin1String(point.name));
    proofs << QStringLiteral("logUnderFaults") << QStringLiteral("crashDumpUnderFaults");
    for (auto it = known.constBegin(); it != known.constEnd(); ++it) {
        for (const QString& proof : it.value())
            QVERIFY2(proofs.contains(proof), qPrintable(it.key() + QStringLiteral(": no rows named ") + proof));
    }

    // Opening for writing, creating, copying, renaming, linking or truncating a file, and the
    // checked write's own entry points.
    static const QRegularExpression writeCall(QStringLiteral(
        "QSaveFile\\b|(QFile|QIODevice)::(WriteOnly|Append|ReadWrite)|\\bfopen\\s*\\(|"
        "(?<![\\w>])::open\\s*\\(|std::ofstream|\\bcreat\\s*\\(|O_CREAT|O_WRONLY|O_RDWR|"
        "QFile::(copy|rename|link|resize)\\s*\\(|QDir\\(\\)\\.rename\\s*\\(|(?<![\\w.])::(rename|link|truncate)\\w*\\s*\\(|"
        "[Ff]ile\\.resize\\s*\\(|\\b(replaceFile|writeNewFile|renameOver|copyFileReplacing|linkFile|"
        "writeTextFileAtomically|writeUtf8TextFileAtomically)\\s*\\(|CheckedWrite::replace\\s*\\("));
    QStringList unknown;
    for (const QString& folder : {QStringLiteral("src"), QStringLiteral("tools/updater"),
                                  QStringLiteral("tools/crashreporter")}) {
        QDirIterator files(QStringLiteral(ZQA_SOURCE_DIR "/") + folder, {"*.cpp", "*.c"},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString relative = path.mid(int(qstrlen(ZQA_SOURCE_DIR)) + 1);
            const QString text = QString::fromUtf8(StoreFixture::read(path));
            if (text.contains(writeCall) && !known.contains(relative) && !readOnly.contains(relative))
                unknown.append(relative);
        }
    }
    QVERIFY2(unknown.isEmpty(),
             qPrintable(QStringLiteral("files that write without a row in the fault table: ")
                        + unknown.join(QStringLiteral(", "))));
}

ZQA_TEST_CLASS(TestWriteFaults)
#include "testwritefaults.moc"
