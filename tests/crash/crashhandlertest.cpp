// Crashes a small program that has the crash handler installed and checks what the crash
// leaves: one minidump that a standard reader (minidump_stackwalk) accepts, with the crashing
// thread, a stack trace through the program's own functions and the module list, and the
// reporter started with the dump's path as one argument.

#include "crashtargetrun.h"
#include "zqa_test.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// Every data row crashes its own copy of the test program; initTestCase writes the program's
// symbols once into m_symbols, which each row's stack walk then reads.
class CrashHandlerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void crashLeavesDumpAndStartsReporter_data();
    void crashLeavesDumpAndStartsReporter();

private:
    QStringList stackWalk(const QString& dumpPath);

    // Folder holding minidump_stackwalk and dump_syms, fixed at build time.
    QString m_tools = QStringLiteral(MINIDUMP_TOOLS_BIN);
    QTemporaryDir m_symbols;
};

// Symbols of the crash test program, where minidump_stackwalk looks for them:
// <root>/<module>/<debug id>/<module>.sym, the id being the one dump_syms writes first.
void CrashHandlerTest::initTestCase()
{
    const QString dumpSyms = m_tools + QStringLiteral("/dump_syms");
    QVERIFY2(QFile::exists(m_tools + QStringLiteral("/minidump_stackwalk")) && QFile::exists(dumpSyms),
             qPrintable(QStringLiteral("minidump_stackwalk and dump_syms are missing from %1; the test "
                                       "crash.installMinidumpTools installs them with npm").arg(m_tools)));
    QProcess process;
    process.start(dumpSyms, {QStringLiteral(CRASH_TARGET)});
    QVERIFY(process.waitForFinished(120000));
    const QByteArray symbols = process.readAllStandardOutput();
    // The first output line is the header "MODULE <os> <arch> <debug id> <name>", so fields 3 and
    // 4 give the folder <name>/<debug id>.
    const QList<QByteArray> header = symbols.left(symbols.indexOf('\n')).split(' ');
    // On an unexpected header the first 200 bytes of output are shown.
    QVERIFY2(header.size() == 5 && header.at(0) == "MODULE", symbols.left(200).constData());
    const QString module = QString::fromUtf8(header.at(4));
    const QString folder = m_symbols.filePath(module + "/" + QString::fromUtf8(header.at(3)));
    QVERIFY(QDir().mkpath(folder));
    QFile file(folder + "/" + module + ".sym");
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(symbols) == symbols.size());
}

// Machine-readable stack walk: "Crash|reason|address|thread", "Module|name|...|main",
// "thread|frame|module|function|file|line|offset".
QStringList CrashHandlerTest::stackWalk(const QString& dumpPath)
{
    QProcess process;
    process.start(m_tools + QStringLiteral("/minidump_stackwalk"), {"-m", dumpPath, m_symbols.path()});
    // A timeout, a crash or a non-zero exit all give an empty list, which the caller reports as a
    // dump the reader did not accept.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return {};
    // Skipping empty parts drops the empty string after the final newline.
    return QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

void CrashHandlerTest::crashLeavesDumpAndStartsReporter_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<bool>("withReporter");
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("signalName");
    QTest::addColumn<QString>("function");

    QTest::newRow("null write") << "nullwrite" << "app" << true << SIGSEGV << "SIGSEGV"
                                << "crashByNullWrite";
    QTest::newRow("abort, folder with blanks") << "abort" << "app dir with blanks" << true << SIGABRT
                                               << "SIGABRT" << "crashByAbort";
    // The program waits in the C library, which has no frame pointers: the walk recovers the
    // frame of its caller's caller.
    QTest::newRow("SIGSEGV sent from outside") << "wait" << "app" << true << SIGSEGV << "SIGSEGV"
                                               << "main";
    QTest::newRow("SIGSEGV sent from outside, folder with a blank")
        << "wait" << "app dir" << true << SIGSEGV << "SIGSEGV" << "main";
    QTest::newRow("division by zero") << "divide" << "app" << true << SIGFPE << "SIGFPE"
                                      << "crashByDivision";
    QTest::newRow("null write in a second thread") << "thread" << "app" << true << SIGSEGV
                                                   << "SIGSEGV" << "crashByNullWrite";
    QTest::newRow("stack overflow") << "overflow" << "app" << true << SIGSEGV << "SIGSEGV"
                                    << "overflowStack";
    // No CrashReporter beside the program: the dump must still be written, and the handler reports
    // the failed start on standard error.
    QTest::newRow("reporter missing") << "nullwrite" << "app dir" << false << SIGSEGV << "SIGSEGV"
                                      << "crashByNullWrite";
}

void CrashHandlerTest::crashLeavesDumpAndStartsReporter()
{
    QFETCH(QString, mode);
    QFETCH(QString, folderName);
    QFETCH(bool, withReporter);
    QFETCH(int, signalNumber);
    QFETCH(QString, signalName);
    QFETCH(QString, function);

    QTemporaryDir root;
    // The program runs from a separate working directory, so a dump found beside the program was
    // placed by the program's directory and not by where it ran.
    QVERIFY(QDir(root.path()).mkdir("cwd"));
    const QString record = root.filePath("reporter arguments.txt");
    CrashTargetRun target(root.filePath(folderName));
    if (withReporter)
        QVERIFY(target.addStandInReporter(record));
    QVERIFY(target.run(mode, root.filePath("cwd")));

    // QProcess reports death by a signal as CrashExit with the signal number as exit code.
    QCOMPARE(target.exitStatus(), QProcess::CrashExit);
    QCOMPARE(target.exitCode(), signalNumber);
    // The first installation succeeded and the second, to another folder, was refused.
    QVERIFY2(target.output().contains("installed=1 again=0"), qPrintable(target.output()));

    const QStringList dumps = target.dumps();
    QCOMPARE(dumps.size(), 1);
    // The dump is named by a lowercase UUID in its 8-4-4-4-12 hex groups.
    QVERIFY2(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.dmp$")
                 .match(dumps.first()).hasMatch(), qPrintable(dumps.first()));
    const QString dumpPath = target.applicationDir() + "/" + dumps.first();

    if (withReporter) {
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 30000);
        QFile recorded(record);
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        // An argument count of 1 followed by the whole path shows that a path with blanks arrived
        // as one argument.
        QCOMPARE(QString::fromUtf8(recorded.readAll()), "1\n" + dumpPath + "\n");
    } else {
        QVERIFY2(target.errors().contains("CreateProcess failed (2).\n"), qPrintable(target.errors()));
    }

    const QStringList walk = stackWalk(dumpPath);
    QVERIFY2(!walk.isEmpty(), "minidump_stackwalk did not accept the dump");
    // With no Crash line, value(0) gives an empty string whose split has one field, so the size
    // check fails instead of indexing out of range.
    const QStringList crash = walk.filter(QRegularExpression("^Crash\\|")).value(0).split('|');
    QCOMPARE(crash.size(), 4);
    QVERIFY2(crash.at(1).startsWith(signalName), qPrintable(crash.at(1)));
    // The last field is the crashing thread's number, which is the first field of that thread's
    // frame lines.
    const QString crashedThread = crash.at(3);
    QVERIFY2(!walk.filter(QRegularExpression("^" + crashedThread + "\\|\\d+\\|crashtarget\\|" + function + "\\|"))
                  .isEmpty(), qPrintable(walk.join('\n')));
    // The trailing 1 marks crashtarget as the main module.
    QVERIFY(!walk.filter(QRegularExpression("^Module\\|crashtarget\\|.*\\|1$")).isEmpty());
    QVERIFY(!walk.filter(QRegularExpression("^Module\\|libc\\.so")).isEmpty());
    QVERIFY(!walk.filter(QRegularExpression("^Module\\|libQt5Core\\.so")).isEmpty());
}

ZQA_TEST_CLASS(CrashHandlerTest)
#include "crashhandlertest.moc"
