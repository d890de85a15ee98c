// The command line against the real program: each form with its exit code, what the keyboard
// and the page show, bad arguments, a mode held for a command that ends with 0, with 3 or
// killed, and the program not running (it is started hidden for the request).

#include "keyboardpagetest.h"
#include "zqa_test.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <csignal>

class TestPageCommandLine : public KeyboardPageTest {
    Q_OBJECT

    QJsonObject status()
    {
        QByteArray output;
        // Any nonzero exit from --status yields an empty object, so a caller's
        // value("mode").toInt() reads 0 and its comparison fails instead of parsing partial
        // output.
        if (session->commandLine({"--status"}, &output) != 0)
            return {};
        return QJsonDocument::fromJson(output).object();
    }

private slots:
    void badArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        // Exit code 2 marks arguments that cannot be parsed; 1 marks well-formed requests that
        // cannot be carried out, such as a mode that does not exist or a file that is not a
        // profile.
        QTest::newRow("not a mode") << QStringList{"--mode", "x"} << 2 << "velk: --mode needs a mode number from 1 to 99, not 'x'\n";
        QTest::newRow("unknown") << QStringList{"--status", "--now"} << 2 << "velk: unknown argument '--now' (velk --help lists them)\n";
        QTest::newRow("no command") << QStringList{"--mode", "2", "--"} << 2 << "velk: --mode N -- needs a command after --\n";
        QTest::newRow("no such mode") << QStringList{"--mode", "9"} << 1 << "velk: there is no mode 9\n";
        // The %1 is filled in by badArguments with the session's Documents path.
        QTest::newRow("not a profile") << QStringList{"--import", "Documents"} << 1
                                       << "velk: %1 is not an exported profile; nothing was imported\n";
    }

    void badArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        QByteArray errors;
        QTEST(session->commandLine(arguments, nullptr, &errors), "exitCode");
        // Only the last row holds %1, so arg() leaves the other expected messages as they are.
        QCOMPARE(QString::fromLocal8Bit(errors), error.arg(session->homePath("Documents")));
        // A rejected request must leave the mode at 1.
        QCOMPARE(status().value("mode").toInt(), 1);
    }

    void help()
    {
        QByteArray output;
        QCOMPARE(session->commandLine({"--help"}, &output), 0);
        QVERIFY(output.contains("--mode N -- COMMAND"));
        QVERIFY(output.contains("%command%"));
    }

    void modeAndStatus()
    {
        QCOMPARE(session->commandLine({"--mode", "2"}), 0);
        QCOMPARE(session->simLastNotify(), QStringLiteral("0x0201"));
        const QJsonObject now = status();
        QCOMPARE(now.value("mode").toInt(), 2);
        QCOMPARE(now.value("userMode").toInt(), 2);
        QCOMPARE(now.value("reason").toObject().value("kind").toString(), QStringLiteral("user"));
        QCOMPARE(now.value("keyboards").toArray().first().toObject().value("name").toString(), QStringLiteral("ZQA300"));
        QVERIFY(now.value("pid").toVariant().toLongLong() > 0);
        // The document is polled for up to 5 seconds, as its write on disk is only checked after
        // the command has returned.
        QTRY_VERIFY_WITH_TIMEOUT(session->documentOnDisk().contains("index=\"2\" name=\"\" bindingProcess=\"\" default=\"true\""), 5000);
    }

    void holdForCommand_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("exit 0") << "exit 0" << 0;
        QTest::newRow("exit 3") << "exit 3" << 3;
        // A command killed by a signal is expected to report 128 plus the signal number, so
        // SIGKILL gives 128 + 9 = 137.
        QTest::newRow("killed") << "kill -9 $$" << 128 + SIGKILL;
    }

    // While the command runs the mode is 3, said so on the page; after it, the user's mode 1.
    void holdForCommand()
    {
        QFETCH(QString, ending);
        const QString seen = session->homePath("seen.txt");
        // The held command first writes the program's status into seen.txt, which captures the
        // state during the hold, then ends as the row says.
        const QString script = QStringLiteral("\"$VELK\" --status > '%1'; %2").arg(seen, ending);
        // The shell started by the program is expected to inherit VELK, which holds the program's
        // path for the script to call.
        qputenv("VELK", session->appPath("velk").toLocal8Bit());
        QTEST(session->commandLine({"--mode", "3", "--", "/bin/sh", "-c", script}), "exitCode");
        QFile file(seen);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject during = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(during.value("mode").toInt(), 3);
        QCOMPARE(during.value("reason").toObject().value("kind").toString(), QStringLiteral("commandLine"));
        // The command is reported as "sh", the last part of /bin/sh.
        QCOMPARE(during.value("reason").toObject().value("command").toString(), QStringLiteral("sh"));
        const QJsonObject after = status();
        QCOMPARE(after.value("mode").toInt(), 1);
        QCOMPARE(session->simLastNotify(), QStringLiteral("0x0101"));
    }

    // The page says why the mode is active while the command runs.
    void pageNamesTheCommand()
    {
        const QString marker = session->homePath("running");
        // The loop in the held command runs while this marker file exists; removing it later ends
        // the command.
        QFile(marker).open(QIODevice::WriteOnly);
        // The returned process is owned by the test and deleted at the end.
        QProcess* held = session->startCommandLine(
            {"--mode", "2", "--", "/bin/sh", "-c", QStringLiteral("while [ -e '%1' ]; do sleep 0.1; done").arg(marker)});
        QVERIFY(page().waitFor("document.body.textContent.includes(\"Mode 2 — by the command line for 'sh'\")", 15000));
        session->screenshot(QStringLiteral("commandline-mode"));
        QFile::remove(marker);
        QVERIFY(held->waitForFinished(15000));
        QCOMPARE(held->exitCode(), 0);
        QVERIFY(page().waitFor("document.body.textContent.includes('Mode 1 — chosen by you')"));
        delete held;
    }

    void exportAndImport()
    {
        const QString file = session->homePath("Documents/mode1.pfd");
        // The relative path given to --export is expected to resolve against the session's home,
        // where the file is then looked for.
        QCOMPARE(session->commandLine({"--export", "Documents/mode1.pfd"}), 0);
        QVERIFY(QFile::exists(file));
        // Only checks that more than 16 bytes were written.
        QVERIFY(QFile(file).size() > 16);
        QCOMPARE(session->commandLine({"--import", file}), 0);
        QVERIFY(page().waitFor("[...document.querySelectorAll('.toast')].some(t => t.textContent.includes('Profile imported into Mode 1'))"));
    }

    // Nobody runs: the request starts the program hidden and is answered by it.
    void programNotRunning()
    {
        // With the program stopped, the next request must start it hidden and still exit with 0.
        session->stop();
        QCOMPARE(session->commandLine({"--mode", "2"}), 0);
        const QJsonObject now = status();
        QCOMPARE(now.value("mode").toInt(), 2);
        const qint64 pid = now.value("pid").toVariant().toLongLong();
        QVERIFY(pid > 0);
        ::kill(pid_t(pid), SIGTERM);
        // kill with signal 0 only probes the process; the loop waits at most 100 × 100 ms = 10
        // seconds for it to go.
        for (int i = 0; i < 100 && ::kill(pid_t(pid), 0) == 0; ++i)
            QTest::qWait(100);
        QVERIFY(::kill(pid_t(pid), 0) != 0);
    }
};

ZQA_TEST_CLASS(TestPageCommandLine)
#include "testpagecommandline.moc"
