// The crash reporter program, run without its window on dumps: it moves a dump into
// "crashes/" of its own directory and writes the summary beside it, and refuses what is not a
// dump of the crash handler.

#include "crashtargetrun.h"
#include "zqa_test.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// initTestCase crashes the test program once and keeps its dump name; filesDumpWithSummary moves
// that dump away, so only one test can use it, while handlesBadInput builds its own inputs.
class CrashReporterTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void filesDumpWithSummary();
    void handlesBadInput_data();
    void handlesBadInput();

private:
    // Runs a copy of CrashReporter placed in `applicationDir` with "--no-window" and `dump`.
    int runReporter(const QString& applicationDir, const QString& dump, QString* errors = nullptr);

    QTemporaryDir m_root;
    QString m_dumpName;
    // Earliest time the summary may give for the crash.
    QDateTime m_crashedAfter;
};

// One real dump, from a crash of the test program.
void CrashReporterTest::initTestCase()
{
    // Truncated to whole seconds, so a crash time given only to the second still counts as not
    // earlier than this bound.
    m_crashedAfter = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    QVERIFY(QDir(m_root.path()).mkdir("cwd"));
    // A blank in the crashed program's folder name.
    CrashTargetRun target(m_root.filePath("crashed app"));
    QVERIFY(target.run("nullwrite", m_root.filePath("cwd")));
    QCOMPARE(target.dumps().size(), 1);
    m_dumpName = target.dumps().first();
}

int CrashReporterTest::runReporter(const QString& applicationDir, const QString& dump, QString* errors)
{
    QDir().mkpath(applicationDir);
    const QString reporter = applicationDir + "/CrashReporter";
    // The reporter files into crashes/ of its own directory, so each application directory gets
    // its own copy; later runs with the same directory reuse it.
    if (!QFile::exists(reporter))
        QFile::copy(QStringLiteral(CRASH_REPORTER), reporter);
    QProcess process;
    process.start(reporter, {"--no-window", dump});
    // A timeout or a crash gives -1, which no test row expects.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (errors)
        *errors = QString::fromLocal8Bit(process.readAllStandardError());
    return process.exitCode();
}

void CrashReporterTest::filesDumpWithSummary()
{
    const QString dump = m_root.filePath("crashed app/" + m_dumpName);
    const qint64 dumpSize = QFileInfo(dump).size();
    // The reporter lives apart from the crashed program, so the dump must travel between
    // directories.
    const QString reporterDir = m_root.filePath("reporter app");

    QCOMPARE(runReporter(reporterDir, dump), 0);

    // The dump was moved, not copied: it is gone from the crashed program's folder and arrives
    // whole.
    QVERIFY(!QFile::exists(dump));
    const QString crashes = reporterDir + "/crashes/";
    QCOMPARE(QFileInfo(crashes + m_dumpName).size(), dumpSize);
    // The summary takes the dump's name with its last suffix replaced, so <uuid>.dmp gives
    // <uuid>.txt.
    QFile summary(crashes + QFileInfo(m_dumpName).completeBaseName() + ".txt");
    QVERIFY(summary.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(summary.readAll()).split('\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.contains("Dump: " + m_dumpName), qPrintable(lines.join('\n')));
    QVERIFY2(lines.contains("Program: crashtarget"), qPrintable(lines.join('\n')));
    // The version the test program sets before installing the handler.
    QVERIFY2(lines.contains("Version: 4.3.2-test"), qPrintable(lines.join('\n')));
    // The null write faults at address 0x0.
    QVERIFY2(!lines.filter(QRegularExpression("^Signal: SIGSEGV \\(11\\), code 1, address 0x0$")).isEmpty(),
             qPrintable(lines.join('\n')));
    const QStringList time = lines.filter(QRegularExpression("^Time: "));
    QCOMPARE(time.size(), 1);
    // mid(6) drops the "Time: " prefix before parsing.
    const QDateTime crashTime = QDateTime::fromString(time.first().mid(6), Qt::ISODate);
    QVERIFY2(crashTime >= m_crashedAfter && crashTime <= QDateTime::currentDateTimeUtc(),
             qPrintable(time.first()));
}

// Inputs refused by name or existence end with exit code 1 and file nothing; a well-named file
// whose content cannot be read is still filed, with exit 0 and a summary line saying why.
void CrashReporterTest::handlesBadInput_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content"); // empty: the file does not exist
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("summaryLine"); // empty: nothing is filed

    QTest::newRow("not named as a dump") << "notes.txt" << QByteArray("keep me") << 1 << "";
    QTest::newRow("dump name in capitals") << "6090F8D5-B9A1-4A89-9C7D-A11D509A5D7E.dmp"
                                           << QByteArray("MDMP") << 1 << "";
    QTest::newRow("missing dump") << "6090f8d5-b9a1-4a89-9c7d-a11d509a5d7e.dmp" << QByteArray() << 1 << "";
    QTest::newRow("not a minidump") << "6090f8d5-b9a1-4a89-9c7d-a11d509a5d7e.dmp"
                                    << QByteArray("garbage") << 0
                                    << "The dump could not be read: not a minidump";
    // A whole header whose 12-entry stream directory lies beyond the end of the file.
    QByteArray header("MDMP\x93\xa7\0\0\x0c\0\0\0 \0\0\0", 16);
    // Sixteen zero bytes bring the file to 32 bytes.
    header.append(16, '\0');
    QTest::newRow("truncated minidump") << "6090f8d5-b9a1-4a89-9c7d-a11d509a5d7e.dmp" << header << 0
                                        << "The dump could not be read: the file is truncated or damaged";
}

void CrashReporterTest::handlesBadInput()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(int, exitCode);
    QFETCH(QString, summaryLine);

    QTemporaryDir root;
    const QString input = root.filePath(fileName);
    // Empty content means no file is created, which gives the missing-dump case.
    if (!content.isEmpty()) {
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QString errors;
    QCOMPARE(runReporter(root.filePath("app"), input, &errors), exitCode);

    const QString crashes = root.filePath("app/crashes/");
    // A refused input keeps its place: it still exists exactly when it was created, and nothing
    // lands in crashes/.
    if (summaryLine.isEmpty()) {
        QVERIFY2(errors.startsWith("CrashReporter: "), qPrintable(errors));
        QCOMPARE(QFile::exists(input), !content.isEmpty());
        QVERIFY(QDir(crashes).isEmpty());
        return;
    }
    // The unreadable dump is filed under its own name, like a good one.
    QVERIFY(QFile::exists(crashes + fileName));
    QFile summary(crashes + QFileInfo(fileName).completeBaseName() + ".txt");
    QVERIFY(summary.open(QIODevice::ReadOnly | QIODevice::Text));
    QVERIFY2(QString::fromUtf8(summary.readAll()).contains(summaryLine), qPrintable(summaryLine));
}

ZQA_TEST_CLASS(CrashReporterTest)
#include "crashreportertest.moc"
