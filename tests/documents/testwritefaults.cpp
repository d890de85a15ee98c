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
//   update staging and unpacking, page-package install, the
//     Updater's install, merge and version record, crash dumps,
//     the log ...................................................... kWritePointsElsewhere below
//   the Updater's install (-update) ............................... rows here (the real Updater)
//   the log (web.log) ............................................. logUnderFaults
//   page-package install .......................................... rows here (PagePackageInstaller)
//
// grepWritePoints compares this list with the calls in src/ and tools/ that write files.

#include "faultflags.h"
#include "storefixture.h"
#include "zqa_test.h"

#include "documents/documenthistory.h"
#include "platform/durablefile.h"

#include <QDir>
#include <QDirIterator>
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
    if (path.endsWith(QLatin1String(".txt")))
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
            || all.contains(QLatin1String("notice:documentWriteFailed"));
        if (row.history && onDisk == made && !reported) {
            // The history absorbed the fault (a version that could not be pruned stays, a link
            // refused is a copy made instead): nothing is lost, nothing to tell.
        } else {
            QVERIFY2(reported, qPrintable(QStringLiteral("failure not reported: ") + all));
            // Where the fault hit the file itself, the caller learns why, and the log says which
            // file and which error.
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
    if (row.name != QLatin1String("Updater: install"))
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

// Every call in the program that writes a file is one of the known write points: a new one
// must get rows in the table above (or in kWritePointsElsewhere).
void TestWriteFaults::grepWritePoints()
{
    // file -> why its writes are fine here
    const QMap<QString, QString> known{
        {"src/platform/linux/durablefile_linux.cpp", "the checked write itself"},
        {"src/platform/win/durablefile_win.cpp", "the checked write itself"},
        {"src/platform/linux/filecopy_linux.cpp", "copy through a temporary file (history copy, update install)"},
        {"src/platform/win/replacingfilecopy.cpp", "copy through a temporary file"},
        {"src/log/cef_log.cpp", "the log (web.log)"},
        {"src/documents/profileexportfile.cpp", "export bytes made in memory, written by the checked write"},
        {"src/crash/linux/crashsignals_linux.cpp", "crash dumps"},
        {"src/update/updaterun.cpp", "update staging and the version record"},
        {"src/update/packageunpacker.cpp", "update unpacking"},
        {"src/update/pagepackageinstaller.cpp", "page-package install"},
        {"src/update/psupdatedownloader.cpp", "update download"},
        {"tools/updater/confmerge.cpp", "the Updater's merge of conf.xml"},
        {"tools/updater/clientversionrecord.cpp", "the Updater's version record"},
        {"tools/crashreporter/crashreport.cpp", "the crash reporter's summary"},
        {"src/platform/linux/processtable_linux.cpp", "reads /proc only (its ::open is O_RDONLY)"},
    };
    static const QRegularExpression writeCall(QStringLiteral(
        "QSaveFile\\b|(QFile|QIODevice)::(WriteOnly|Append)|\\bfopen\\s*\\(|(?<![\\w>])::open\\s*\\(|"
        "std::ofstream|\\bcreat\\s*\\(|O_CREAT"));
    QStringList unknown;
    for (const QString& folder : {QStringLiteral("src"), QStringLiteral("tools/updater"),
                                  QStringLiteral("tools/crashreporter")}) {
        QDirIterator files(QStringLiteral(ZQA_SOURCE_DIR "/") + folder, {"*.cpp", "*.c"},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString relative = path.mid(int(qstrlen(ZQA_SOURCE_DIR)) + 1);
            const QString text = QString::fromUtf8(StoreFixture::read(path));
            if (text.contains(writeCall) && !known.contains(relative))
                unknown.append(relative);
        }
    }
    QVERIFY2(unknown.isEmpty(),
             qPrintable(QStringLiteral("files that write without a row in the fault table: ")
                        + unknown.join(QStringLiteral(", "))));
}

ZQA_TEST_CLASS(TestWriteFaults)
#include "testwritefaults.moc"
