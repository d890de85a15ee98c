// The fault-injection library the write tests rely on: each rule fails its call with its error
// for matching paths only, a kill ends the process at the call, the flag file is read again when
// it changes, and programs started by the program meet the same faults.

#include "faultflags.h"
#include "storefixture.h"
#include "zqa_test.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Each slot runs real processes under a FaultFlags environment and checks which calls failed and
// what was left on disk.
class TestFaultInjection : public QObject {
    Q_OBJECT

private slots:
    void ruleFailsItsCall_data();
    void ruleFailsItsCall();
    void flagFileIsReadAgainWhenItChanges();
    void childrenMeetTheFaults();
};

void TestFaultInjection::ruleFailsItsCall_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("answer");
    // Each row pairs a rule line (call, path regular expression, errno or KILL) with the expected
    // first answer of a write step. Each errno maps to its own category, and EXDEV maps to other.
    QTest::newRow("full disk") << "write target\\.xml ENOSPC" << "failed:noSpace";
    QTest::newRow("I/O error at fsync") << "fsync target\\.xml EIO" << "failed:ioError";
    QTest::newRow("a rule on another call leaves the write alone") << "unlink target\\.xml EIO" << "ok";
    QTest::newRow("rename refused") << "rename target\\.xml EACCES" << "failed:denied";
    QTest::newRow("read-only") << "open target\\.xml EROFS" << "failed:readOnly";
    QTest::newRow("another device") << "rename target\\.xml EXDEV" << "failed:other";
    QTest::newRow("other paths pass") << "write /elsewhere/ ENOSPC" << "ok";
    // A line starting with # and a line that names an unknown error are both ignored, so the write
    // goes through.
    QTest::newRow("comments and bad lines are skipped") << "# write .* ENOSPC\nwrite .* NOSUCH" << "ok";
    QTest::newRow("killed") << "rename target\\.xml KILL" << "killed";
}

void TestFaultInjection::ruleFailsItsCall()
{
    QFETCH(QString, rule);
    QFETCH(QString, answer);
    StoreFixture fixture;
    QVERIFY(fixture.isValid());
    const QString target = fixture.root() + QStringLiteral("target.xml");
    QVERIFY(StoreFixture::write(target, "<old/>"));
    FaultFlags faults;
    QVERIFY(faults.set(rule.split('\n')));
    // The write step takes a path and its content; target is absolute, so no placeholders are
    // needed.
    const StoreFixture::Run run =
        fixture.run({QStringLiteral("write"), target, QStringLiteral("<new/>")}, &faults);
    if (answer == QLatin1String("killed")) {
        QVERIFY(run.killed);
        QCOMPARE(faults.fired().size(), 1);
        QVERIFY(faults.fired().first().startsWith(QStringLiteral("rename ")));
    } else {
        // section keeps the text up to the second colon and drops any detail after it.
        QCOMPARE(run.lines.value(0).section(':', 0, 1), answer);
    }
    // Only an ok write changes the target; every failure, and the kill, leave the old bytes whole.
    QCOMPARE(StoreFixture::read(target), QByteArray(answer == QLatin1String("ok") ? "<new/>" : "<old/>"));
}

void TestFaultInjection::flagFileIsReadAgainWhenItChanges()
{
    QTemporaryDir folder;
    FaultFlags faults;
    QProcess shell;
    shell.setProcessEnvironment(faults.environment());
    // One shell stays running across all the attempts, so any change in behaviour comes from the
    // flag file being read again, not from a new process.
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("while read name; do if echo x > \"$name\"; then echo ok; else "
                                "echo fail; fi; done 2>/dev/null")});
    QVERIFY(shell.waitForStarted());
    // Sends one path and blocks until a whole line comes back, waiting up to 30 s each time.
    const auto attempt = [&](const char* name) {
        shell.write(folder.filePath(QLatin1String(name)).toUtf8() + '\n');
        while (!shell.canReadLine() && shell.waitForReadyRead(30000)) {
        }
        return QString::fromUtf8(shell.readLine()).trimmed();
    };
    QCOMPARE(attempt("a"), QStringLiteral("ok"));
    // The rule matches only paths ending in /b, so c passes while it is set.
    QVERIFY(faults.set({QStringLiteral("open /b$ ENOSPC")}));
    QCOMPARE(attempt("b"), QStringLiteral("fail"));
    QCOMPARE(attempt("c"), QStringLiteral("ok"));
    QVERIFY(faults.clear());
    QCOMPARE(attempt("b"), QStringLiteral("ok"));
    shell.closeWriteChannel();
    QVERIFY(shell.waitForFinished());
}

void TestFaultInjection::childrenMeetTheFaults()
{
    QTemporaryDir folder;
    FaultFlags faults;
    QVERIFY(faults.set({QStringLiteral("open /child$ EIO")}));
    QProcess shell;
    shell.setProcessEnvironment(faults.environment());
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("sh -c 'echo x > \"$0\"' \"$0\" 2>/dev/null; echo $?"),
                 folder.filePath(QStringLiteral("child"))});
    QVERIFY(shell.waitForFinished());
    QVERIFY(shell.readAllStandardOutput().trimmed() != "0");
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("child"))));
    // fired() records a single firing, the open made by the nested process.
    QCOMPARE(faults.fired().size(), 1);
}

ZQA_TEST_CLASS(TestFaultInjection)
#include "testfaultinjection.moc"
