// The command line's forms as parsed, and the channel's framing of a request and its answer.

#include "shell/commandline.h"
#include "shell/commandlineclient.h"
#include "shell/commandlineservice.h"
#include "shell/singleinstance.h"
#include "zqa_test.h"

#include <QJsonDocument>
#include <QtTest>

// Registering Kind lets it serve as a QTest data column and be compared by QTEST.
Q_DECLARE_METATYPE(CommandLine::Kind)

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandLine::Kind>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("error");
        const QStringList none;
        // Arguments that make no request parse as None with no error.
        QTest::newRow("no request") << QStringList{"-autostart"} << CommandLine::None << 0 << none << "" << "";
        QTest::newRow("runtime switch") << QStringList{"--url=file:///x"} << CommandLine::None << 0 << none << "" << "";
        QTest::newRow("help") << QStringList{"--help"} << CommandLine::Help << 0 << none << "" << "";
        QTest::newRow("-h") << QStringList{"-h"} << CommandLine::Help << 0 << none << "" << "";
        // --mode takes its number either as the next argument or after =.
        QTest::newRow("mode") << QStringList{"--mode", "2"} << CommandLine::SetMode << 2 << none << "" << "";
        QTest::newRow("mode=") << QStringList{"--mode=3"} << CommandLine::SetMode << 3 << none << "" << "";
        // Everything after -- is kept verbatim as the command. Even --mode 5 there neither counts
        // as a second request nor replaces mode 2.
        QTest::newRow("hold") << QStringList{"--mode", "2", "--", "/games/run.sh", "--fast", "--mode", "5"}
                              << CommandLine::HoldMode << 2 << QStringList{"/games/run.sh", "--fast", "--mode", "5"} << "" << "";
        QTest::newRow("status") << QStringList{"--status"} << CommandLine::Status << 0 << none << "" << "";
        QTest::newRow("export") << QStringList{"--export", "a.pfd"} << CommandLine::Export << 0 << none << "a.pfd" << "";
        // With = the file name is one argument, so it may hold a space.
        QTest::newRow("import=") << QStringList{"--import=b c.pfd"} << CommandLine::Import << 0 << none << "b c.pfd" << "";
        // Error texts are compared word for word. Every Invalid row also expects mode 0, an empty
        // command and an empty file.
        QTest::newRow("mode missing") << QStringList{"--mode"} << CommandLine::Invalid << 0 << none << "" << "--mode needs a mode number";
        QTest::newRow("mode not a number") << QStringList{"--mode", "two"} << CommandLine::Invalid << 0 << none << ""
                                           << "--mode needs a mode number from 1 to 99, not 'two'";
        // Only 1 to 99 is accepted; 0 gets the same message as a non-number.
        QTest::newRow("mode 0") << QStringList{"--mode", "0"} << CommandLine::Invalid << 0 << none << ""
                                << "--mode needs a mode number from 1 to 99, not '0'";
        // A -- right after --mode is not read as the number, so the error is the missing-number
        // one, not the range one.
        QTest::newRow("mode then --") << QStringList{"--mode", "--", "x"} << CommandLine::Invalid << 0 << none << "" << "--mode needs a mode number";
        QTest::newRow("nothing after --") << QStringList{"--mode", "2", "--"} << CommandLine::Invalid << 0 << none << ""
                                          << "--mode N -- needs a command after --";
        QTest::newRow("-- without mode") << QStringList{"--status", "--", "x"} << CommandLine::Invalid << 0 << none << ""
                                         << "a command after -- needs --mode N before it";
        // Combining any two of the four requests is rejected.
        QTest::newRow("two requests") << QStringList{"--status", "--mode", "1"} << CommandLine::Invalid << 0 << none << ""
                                      << "only one of --mode, --status, --export, --import at a time";
        QTest::newRow("export without file") << QStringList{"--export"} << CommandLine::Invalid << 0 << none << "" << "--export needs a file";
        // An unknown option makes the whole line invalid even when a valid request comes before
        // it.
        QTest::newRow("unknown") << QStringList{"--status", "--verbose"} << CommandLine::Invalid << 0 << none << ""
                                 << "unknown argument '--verbose' (velk --help lists them)";
        QTest::newRow("help and more") << QStringList{"--help", "--status"} << CommandLine::Invalid << 0 << none << ""
                                       << "--help takes no other option";
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        const CommandLine line = CommandLine::parse(arguments);
        QTEST(line.kind, "kind");
        QTEST(line.mode, "mode");
        QTEST(line.command, "command");
        QTEST(line.file, "file");
        QTEST(line.error, "error");
        // isRequest must agree with parse on every row: it is true exactly when the kind is not
        // None, so Help and Invalid lines count as requests.
        QCOMPARE(CommandLine::isRequest(arguments), line.kind != CommandLine::None);
    }

    void requestCarriesAbsoluteFile()
    {
        // A relative file is made absolute against the given folder: sub/a.pfd under /home/u
        // becomes /home/u/sub/a.pfd.
        const CommandLine line = CommandLine::parse({"--export", "sub/a.pfd"});
        const QJsonObject request = QJsonDocument::fromJson(line.requestJson("/home/u").toUtf8()).object();
        QCOMPARE(request.value("op").toString(), QStringLiteral("export"));
        QCOMPARE(request.value("file").toString(), QStringLiteral("/home/u/sub/a.pfd"));
        const CommandLine hold = CommandLine::parse({"--mode", "2", "--", "/games/game.sh"});
        // For a held mode the label is the command's file name: /games/game.sh gives game.sh.
        QCOMPARE(QJsonDocument::fromJson(hold.requestJson("/").toUtf8()).object().value("label").toString(),
                 QStringLiteral("game.sh"));
    }

    // A request passes the single-instance reader whole, whatever its JSON holds, and gets no
    // "RES:" reply of the show command; the answer's framing reads back.
    void channelFraming()
    {
        const QString json = QStringLiteral("{\"op\":\"export\",\"file\":\"/a;b/c.pfd\"}");
        // A show command follows the framed request in the same buffer, as when two messages
        // arrive together.
        QByteArray buffer = CommandLineClient::frame(json) + "CMD:sh";
        QByteArray received;
        // takeCommands passes the request to the last callback, returns no reply for it, and
        // leaves CMD:sh unconsumed in the buffer.
        const QList<QByteArray> replies = SingleInstance::takeCommands(
            buffer, [] {}, {}, [&received](const QByteArray& request) { received = request; });
        QVERIFY(replies.isEmpty());
        QCOMPARE(received, json.toUtf8());
        QCOMPARE(buffer, QByteArray("CMD:sh"));

        // The bytes before the frame are skipped and the trailing OUT: stays in the buffer, as
        // checked below.
        QByteArray answers = "junk" + CommandLineService::frame({{"ok", true}}) + "OUT:";
        const std::optional<QJsonObject> answer = CommandLineClient::takeAnswer(answers);
        QVERIFY(answer);
        QCOMPARE(answer->value("ok").toBool(), true);
        QCOMPARE(answers, QByteArray("OUT:"));
        // A second take, with no complete answer left, gives no value.
        QVERIFY(!CommandLineClient::takeAnswer(answers));
    }
};

ZQA_TEST_CLASS(TestCommandLine)
#include "testcommandline.moc"
