// The system and shell commands of the running program, sent from its real page in Qt
// WebEngine through the query channel: each command's answer and what it did on this machine (settings tools,
// xdg-open, the X server's pointer, the autostart entry, the configuration file, the page's
// history, the process monitor, the window, the end of the program, the file dialogs).

#include "commandprogram.h"
#include "x11windows.h"
#include "zqa_test.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <X11/Xlib.h>

namespace {

// Client settings the shared program starts with: closeFunc "hide" and autoStart "false" are the
// starting state that the "closeApp hides" row and the first setConf row build on.
const char* const kClient =
    R"(showConf="Ctrl+Alt+M" testTool="Ctrl+Alt+T" language="en" version="1.0.0" )"
    R"(closeFunc="hide" autoStart="false" updateUrl="http://127.0.0.1:9")";

// Reads the X server's pointer acceleration and returns it in tenths, with integer division:
// numerator 3 over denominator 2 gives 15, and 2 over 3 gives 6. It returns -1 when no display
// opens or the denominator is not positive.
int pointerAccelerationTenths()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return -1;
    // Starting with a denominator of 1 means the division below is never by zero, even if the
    // query leaves the values alone.
    int numerator = 0, denominator = 1, threshold = 0;
    XGetPointerControl(display, &numerator, &denominator, &threshold);
    XCloseDisplay(display);
    return denominator > 0 ? numerator * 10 / denominator : -1;
}

// An empty array stands for a file that could not be opened, so a missing stub output fails the
// comparison that uses it.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestProgramSystemCommands : public QObject {
    Q_OBJECT

private slots:
    // One program serves answersAndTools, pointerSpeed, getConfMarksTheShortcuts, setConf,
    // loadurlAndHistory and fileDialogs, in that order. State left by one test is seen by the
    // next, so loadurlAndHistory ends back on index.html. It starts with -autostart, so no window
    // is shown.
    void initTestCase()
    {
        shared = std::make_unique<CommandProgram>(QString::fromUtf8(kClient));
        QVERIFY(shared->isReady());
        QVERIFY(shared->start({QStringLiteral("-autostart")}));
        // The page reads the desktop's mouse settings at start; the rows count only their own
        // tool starts.
        QVERIFY(QTest::qWaitFor([&] { return !shared->evaluate("document.documentElement.dataset.mouse || ''").toString().isEmpty(); }, 20000));
    }
    void cleanupTestCase() { shared.reset(); }

    // Every command's answer and the tools it started ("" for none).
    void answersAndTools_data()
    {
        // The answer column is compared exactly, and toolCalls lists the command lines the tool
        // stubs recorded, in order.
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("toolCalls");
        // An empty list for rows that must start no tool, including every request that is refused.
        const QStringList none;
        // Position 11 becomes 200. Each store is read, written, then read back, GNOME first and
        // then KDE.
        QTest::newRow("double-click fastest")
            << R"({"funcname":"modifyMouseDoubleClick","position":11})"
            << "success:modifyMouseDoubleClick success"
            << QStringList{"gsettings get org.gnome.desktop.peripherals.mouse double-click",
                           "gsettings set org.gnome.desktop.peripherals.mouse double-click 200",
                           "gsettings get org.gnome.desktop.peripherals.mouse double-click",
                           "kreadconfig5 --file kdeglobals --group KDE --key DoubleClickInterval",
                           "kwriteconfig5 --file kdeglobals --group KDE --key DoubleClickInterval 200",
                           "kreadconfig5 --file kdeglobals --group KDE --key DoubleClickInterval"};
        // Position 11 is taken but 12 and -1 are not, and neither starts a tool.
        QTest::newRow("double-click 12") << R"({"funcname":"modifyMouseDoubleClick","position":12})"
                                         << "failure:modifyMouseDoubleClick failed" << none;
        QTest::newRow("double-click -1") << R"({"funcname":"modifyMouseDoubleClick","position":-1})"
                                         << "failure:modifyMouseDoubleClick failed" << none;
        // The wheel setting goes only to the KDE store; no gsettings line is expected.
        QTest::newRow("wheel lines")
            << R"({"funcname":"modifyMouseScrollLines","linenum":5})"
            << "success:modifyMouseScrollLines success"
            << QStringList{"kreadconfig5 --file kdeglobals --group KDE --key WheelScrollLines",
                           "kwriteconfig5 --file kdeglobals --group KDE --key WheelScrollLines 5",
                           "kreadconfig5 --file kdeglobals --group KDE --key WheelScrollLines"};
        QTest::newRow("wheel lines 0") << R"({"funcname":"modifyMouseScrollLines","linenum":0})"
                                       << "failure:modifyMouseScrollLines failed" << none;
        // Speeds 4 and 15 are accepted in pointerSpeed, while 21 is refused before any tool runs.
        QTest::newRow("speed off the scale") << R"({"funcname":"modifyMouseSpeed","speednum":21})"
                                             << "failure:modifyMouseSpeed failed" << none;
        // The adjacent literals join into one URL. The space reaches xdg-open percent-encoded, as
        // %20.
        QTest::newRow("openUrl")
            << "{\"funcname\":\"openUrl\",\"url\":\"https:/" "/example.com/a b\"}"
            << "success:open successed" << QStringList{"xdg-open https:/" "/example.com/a%20b"};
        // With no forward history the request still succeeds and starts nothing.
        QTest::newRow("goforward without history") << R"({"funcname":"goforward"})"
                                                   << "success:goforward" << none;
        QTest::newRow("checkUpdate") << R"({"funcname":"checkUpdate"})"
                                     << "success:checkUpdate success" << none;
        QTest::newRow("confChanged") << R"({"funcname":"confChanged"})" << "success:confChanged"
                                     << none;
        // Under kClient's closeFunc the answer matches the hiding row of closeApp, so the shared
        // program keeps running for the rows and tests after it.
        QTest::newRow("closeApp hides") << R"({"funcname":"closeApp"})"
                                        << "success:modify conf sucess" << none;
        // A request missing its required field gets the answer "none", as ask reports it.
        QTest::newRow("loadurl without url") << R"({"funcname":"loadurl"})" << "none" << none;
        QTest::newRow("setConf without value") << R"({"funcname":"setConf","confKey":"language"})"
                                               << "none" << none;
    }
    void answersAndTools()
    {
        QFETCH(QString, request);
        QFETCH(QString, answer);
        QFETCH(QStringList, toolCalls);
        // Clearing first leaves only this row's tool starts in the list. The wait in initTestCase
        // ensures the page's start-up reads are already done.
        shared->forgetToolCalls();
        QCOMPARE(shared->ask(request), answer);
        // xdg-open runs detached: give it a moment.
        QTRY_COMPARE_WITH_TIMEOUT(shared->toolCalls(), toolCalls, 5000);
    }

    // The speed goes to the desktop's settings stores (the GNOME and KDE stubs here) as their
    // acceleration from -1 to 1; the X server's pointer control, which libinput ignores, is left
    // alone once a store took the value.
    void pointerSpeed()
    {
        // Taken before the speed changes, so the check at the end holds even without a display,
        // where both reads give -1.
        const int before = pointerAccelerationTenths();
        QCOMPARE(shared->ask(R"({"funcname":"modifyMouseSpeed","speednum":4})"),
                 QStringLiteral("success:modifyMouseSpeed success"));
        // Speed 4 becomes the acceleration -0.6, written by the stubs into files in the program's
        // home. The second file is the one the X server's libinput store would use.
        QCOMPARE(readFile(shared->homeDir() + "/speed").trimmed(), QByteArray("-0.6"));
        QCOMPARE(readFile(shared->homeDir() + "/XLbInptPointerAcceleration").trimmed(), QByteArray("-0.6"));
        // The speed may also come as a JSON string; "15" becomes 0.5.
        QCOMPARE(shared->ask(R"({"funcname":"modifyMouseSpeed","speednum":"15"})"),
                 QStringLiteral("success:modifyMouseSpeed success"));
        QCOMPARE(readFile(shared->homeDir() + "/speed").trimmed(), QByteArray("0.5"));
        QCOMPARE(pointerAccelerationTenths(), before);
    }

    void getConfMarksTheShortcuts()
    {
        const QString answer = shared->ask(R"({"funcname":"getConf"})");
        QVERIFY2(answer.startsWith(QLatin1String("success:[{")), qPrintable(answer));
        QVERIFY2(answer.contains(QLatin1String("\"showConf\":\"Ctrl+Alt+M,\\u0001\"")), qPrintable(answer));
        QVERIFY(answer.contains(QLatin1String("\"testTool\":\"Ctrl+Alt+T,\\u0001\"")));
        QVERIFY(answer.contains(QLatin1String("\"language\":\"en\"")));
        QVERIFY(answer.contains(QLatin1String("\"MacAddress\":")));
    }

    // Runs in row order on the one program: the entry is written, then removed.
    void setConf_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("entryExists");
        // The rows depend on each other. "True" with a capital removes the entry, "true again"
        // writes it back, and "false" removes it, so the later rows run with no entry.
        QTest::newRow("autoStart true") << "autoStart" << "true" << "success:modify conf sucess" << true;
        QTest::newRow("autoStart True") << "autoStart" << "True" << "success:modify conf sucess" << false;
        QTest::newRow("autoStart true again") << "autoStart" << "true" << "success:modify conf sucess" << true;
        QTest::newRow("autoStart false") << "autoStart" << "false" << "success:modify conf sucess" << false;
        QTest::newRow("language") << "language" << "zh-HK" << "success:modify conf sucess" << false;
        QTest::newRow("showConf") << "showConf" << "Ctrl+Alt+K"
                                  << QStringLiteral("success:") + QChar(1) << false;
        // An unknown key fails and must leave the configuration file unchanged.
        QTest::newRow("unknown key") << "colour" << "red" << "failure:can't find conf name" << false;
    }
    void setConf()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, answer);
        QFETCH(bool, entryExists);
        // Snapshot for the byte-for-byte check on the failing rows.
        const QByteArray before = shared->confBytes();
        QCOMPARE(shared->ask(QStringLiteral(R"({"funcname":"setConf","confKey":"%1","confValue":"%2"})")
                                 .arg(key, value)),
                 answer);
        const QString entry = shared->configDir() + QStringLiteral("/autostart/varodin.desktop");
        QCOMPARE(QFile::exists(entry), entryExists);
        if (entryExists) {
            QFile file(entry);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The autostart entry must run the program from its own application directory, quoted,
            // with -autostart so a start at logon stays hidden.
            QVERIFY(file.readAll().contains(QStringLiteral("\nExec=\"%1/velk\" -autostart\n")
                                                .arg(shared->program().appDir())
                                                .toUtf8()));
        }
        // Failures end the row here; every success must show the value both in the file and in
        // getConf.
        if (answer.startsWith(QLatin1String("failure"))) {
            QCOMPARE(shared->confBytes(), before); // byte for byte
            return;
        }
        QVERIFY(shared->confBytes().contains(QStringLiteral("%1=\"%2\"").arg(key, value).toUtf8()));
        QVERIFY(shared->ask(R"({"funcname":"getConf"})").contains(QStringLiteral("\"%1\":\"%2").arg(key, value)));
    }

    // loadurl loads a file of the application directory into the page and never answers;
    // the history then goes back and forward.
    void loadurlAndHistory()
    {
        // The page's own path, read through the page, shows which file is loaded.
        auto pageName = [&] { return shared->evaluate(QStringLiteral("location.pathname")).toString(); };
        // A path that climbs out of the application directory is not loaded: the answer is "none"
        // and index.html stays.
        QCOMPARE(shared->ask(R"({"funcname":"loadurl","url":"/../outside.html"})"), QStringLiteral("none"));
        QVERIFY(pageName().endsWith(QLatin1String("/view/index.html")));
        // loadurl never answers, so it is sent, not asked, and the page path is polled instead.
        // Each navigation waits with waitUntilReady before the next request.
        shared->send(R"({"funcname":"loadurl","url":"/view/second.html"})");
        QTRY_VERIFY_WITH_TIMEOUT(pageName().endsWith(QLatin1String("/view/second.html")), 15000);
        QVERIFY(shared->waitUntilReady());
        QCOMPARE(shared->ask(R"({"funcname":"goback"})"), QStringLiteral("success:goback"));
        QTRY_VERIFY_WITH_TIMEOUT(pageName().endsWith(QLatin1String("/view/index.html")), 15000);
        QVERIFY(shared->waitUntilReady());
        QCOMPARE(shared->ask(R"({"funcname":"goforward"})"), QStringLiteral("success:goforward"));
        QTRY_VERIFY_WITH_TIMEOUT(pageName().endsWith(QLatin1String("/view/second.html")), 15000);
        QVERIFY(shared->waitUntilReady());
        // Ending on index.html leaves the shared program on its real page for fileDialogs.
        shared->send(R"({"funcname":"loadurl","url":"/view/index.html"})");
        QTRY_VERIFY_WITH_TIMEOUT(pageName().endsWith(QLatin1String("/view/index.html")), 15000);
        QVERIFY(shared->waitUntilReady());
    }

    void closeApp_data()
    {
        QTest::addColumn<QString>("closeFunc");
        QTest::addColumn<bool>("quits");
        // The two closeFunc values differ only in letter case: "closeapp" ends the program and
        // "closeApp" only hides it.
        QTest::newRow("closeapp quits") << "closeapp" << true;
        QTest::newRow("closeApp hides") << "closeApp" << false;
    }
    void closeApp()
    {
        QFETCH(QString, closeFunc);
        QFETCH(bool, quits);
        // Each row gets its own program, since one row ends it.
        CommandProgram program(QStringLiteral("closeFunc=\"%1\"").arg(closeFunc));
        QVERIFY(program.isReady());
        // Written before the start so modifyAddProfile has a document to change.
        QVERIFY(program.program().writeFile(QStringLiteral("view/xml/doc.xml"), "<root><a/></root>"));
        QProcess* process = program.start();
        QVERIFY(process);
        const QString title = QStringLiteral("ZQA300 gaming keyboard");
        QTRY_COMPARE_WITH_TIMEOUT(x11windows::viewableCount(title), 1, 15000);
        // A changed document is written out either way.
        QCOMPARE(program.ask(R"({"funcname":"modifyAddProfile","filePath":"view/xml/doc.xml","xpath":"/root/a","attribute":"b","attributeValue":"1"})"),
                 QStringLiteral("success:modifyAddProfile success"));
        // Sent rather than asked, since in the quitting row the program may end before answering.
        const int id = program.send(R"({"funcname":"closeApp"})");
        QTRY_COMPARE_WITH_TIMEOUT(x11windows::viewableCount(title), 0, 15000);
        const QString document = program.program().appDir() + QStringLiteral("/view/xml/doc.xml");
        QTRY_VERIFY_WITH_TIMEOUT(readFile(document).contains("b=\"1\""), 15000);
        if (quits) {
            QVERIFY(process->waitForFinished(20000));
            QCOMPARE(process->exitStatus(), QProcess::NormalExit);
            QCOMPARE(process->exitCode(), 0);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(program.answerOf(id), QStringLiteral("success:modify conf sucess"), 5000);
            // In the hiding row the process must still be running after a second.
            QVERIFY(!process->waitForFinished(1000));
        }
    }

    // The page changes a mode binding, then confChanged: the documents are on disk and a new
    // monitor reads them, so the newly bound program's start reaches the page.
    void confChangedRestartsTheMonitor()
    {
        // A program of its own, because the bound executable has to sit in this program's
        // application directory before it starts.
        CommandProgram program(QString::fromUtf8(kClient));
        QVERIFY(program.isReady());
        const QString bound = program.program().appDir() + QStringLiteral("/boundprogram");
        // A copy of sleep at a path of the application directory, which the monitor can match by
        // that path.
        QVERIFY(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), bound));
        QVERIFY(program.start({QStringLiteral("-autostart")}));
        // The page reads the profile document as it starts; a binding written before that
        // would race with the page's own start-up writes.
        QTRY_VERIFY_WITH_TIMEOUT(
            program.evaluate(QStringLiteral("document.documentElement.dataset.ready === 'true'")).toBool(), 30000);
        // Binds mode 3 to the copy. confChanged comes only after this write, so the monitor it
        // restarts reads the new binding.
        QCOMPARE(program.ask(QStringLiteral(R"({"funcname":"modifyProfile","filePath":"view/xml/configuration.xml","xpath":"/conf/modeSetting/modes/mode[@index='3']","attribute":"bindingProcess","attributeValue":"%1"})")
                                 .arg(bound)),
                 QStringLiteral("success:modifyProfile success!"));
        QCOMPARE(program.ask(R"({"funcname":"confChanged"})"), QStringLiteral("success:confChanged"));
        QFile configuration(program.program().appDir() + QStringLiteral("/view/xml/configuration.xml"));
        QVERIFY(configuration.open(QIODevice::ReadOnly));
        QVERIFY(configuration.readAll().contains(bound.toUtf8()));

        // Runs for up to 60 seconds and is killed once the page has shown the mode.
        QProcess sleeper;
        sleeper.start(bound, {QStringLiteral("60")});
        QVERIFY(sleeper.waitForStarted());
        // The page takes the event: its mode indicator shows mode 3, chosen by a bound program.
        QTRY_VERIFY_WITH_TIMEOUT(
            program.evaluate(QStringLiteral("document.querySelector('#mode-pill.bound')?.textContent ?? ''"))
                .toString()
                .contains(QStringLiteral("3")),
            15000);
        sleeper.kill();
        sleeper.waitForFinished();
    }

    // A dialog the user cancels leaves the page's query open; a chosen file is the answer.
    void fileDialogs_data()
    {
        QTest::addColumn<QString>("funcname");
        // The caption is the dialog's window title, matched exactly through the ^ and $ anchors.
        // Both open requests use "OpenFileDialog".
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("typed"); // empty: cancelled with Escape
        QTest::addColumn<QString>("answer");
        QTest::newRow("save cancelled") << "saveFileDialog" << "SaveFileDialog" << "" << "none";
        QTest::newRow("open cancelled") << "openFileDialog" << "OpenFileDialog" << "" << "none";
        QTest::newRow("program cancelled") << "openFileDialogExe" << "OpenFileDialog" << "" << "none";
        // HOME is replaced with the program's home folder when the answer is compared.
        QTest::newRow("save chosen") << "saveFileDialog" << "SaveFileDialog" << "Documents/new.pfd"
                                     << "success:HOME/Documents/new.pfd";
    }
    void fileDialogs()
    {
        QFETCH(QString, funcname);
        QFETCH(QString, caption);
        QFETCH(QString, typed);
        QFETCH(QString, answer);
        // Sent rather than asked, because a cancelled dialog leaves the query open for good.
        const int id = shared->send(QStringLiteral("{\"funcname\":\"%1\"}").arg(funcname));
        QString window;
        // The assignment inside the condition keeps the last search output. When several windows
        // match, the first listed ID is used.
        QTRY_VERIFY_WITH_TIMEOUT(!(window = x11windows::xdotool({"search", "--onlyvisible", "--name", "^" + caption + "$"})).isEmpty(), 15000);
        window = window.split('\n').first();
        // The --sync option waits until the dialog has focus, so the typed path goes to it.
        x11windows::xdotool({"windowfocus", "--sync", window});
        if (!typed.isEmpty()) {
            // The full path under the program's home is typed, then Return picks it.
            x11windows::xdotool({"type", "--delay", "20", shared->homeDir() + '/' + typed});
            x11windows::xdotool({"key", "Return"});
        }
        // Escape until the dialog has gone (a key may come before the dialog takes keys).
        QTRY_VERIFY_WITH_TIMEOUT(x11windows::viewableCount(caption) == 0
                                     || (x11windows::xdotool({"key", "Escape"}), false),
                                 15000);
        // Requests after the dialog are answered; the dialog's own only when a file was chosen.
        QVERIFY(shared->ask(R"({"funcname":"getConf"})").startsWith(QLatin1String("success:[{")));
        // An empty answer is shown as "none" so the cancelled rows can be compared like the
        // others.
        QString got = shared->answerOf(id);
        QCOMPARE(got.isEmpty() ? QStringLiteral("none") : got,
                 QString(answer).replace(QLatin1String("HOME"), shared->homeDir()));
    }

private:
    // Made in initTestCase and released in cleanupTestCase; every test that uses it shares one
    // running program.
    std::unique_ptr<CommandProgram> shared;
};

ZQA_TEST_CLASS(TestProgramSystemCommands)
#include "testprogramsystemcommands.moc"
