// The system and shell commands over a host that records what they ask of the main window and
// the application: answer texts, the double-click scale, the configuration edits, the close
// behaviour, the confinement of loadurl, and the three file dialogs as the user sees them.

#include "eventloopwatchdog.h"
#include "recordingcallback.h"
#include "scopedvariable.h"
#include "zqa_test.h"

#include "bridge/bridgedispatcher.h"
#include "bridge/systemcommands.h"
#include "platform/settingswriter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

namespace {

// The configuration text FakeHost starts with. MacAddress is among the host's values but not in
// this text, which the "in memory only" row of setConf relies on.
const char* const kConfText =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n"
    "\t<client showConf=\"Ctrl+Alt+M\" testTool=\"Ctrl+Alt+T\" language=\"en\" closeFunc=\"hide\" />\n"
    "</root>\n";

// Stands in for the main window and the application. Each action a command asks for is appended to
// calls as text, configuration values live in values, and the configuration file's text lives in
// text.
class FakeHost : public SystemCommandHost {
public:
    QMap<QString, QString> confValues() const override { return values; }
    // Only names already present can be set, so an unknown key fails and no setting is ever added.
    bool setConfValue(const QString& name, const QString& value) override
    {
        if (!values.contains(name))
            return false;
        values[name] = value;
        return true;
    }
    QString confText() const override { return text; }
    // Counts writes, so setConf can check that an accepted setting is written exactly once and a
    // refused one not at all.
    bool replaceConfText(const QString& newText) override
    {
        text = newText;
        ++writes;
        return true;
    }
    bool isShortcutRegistered(const QString& setting) const override
    {
        // A setting missing from registered counts as not registered, since QMap::value returns
        // false for it.
        return registered.value(setting);
    }
    bool registerShortcut(const QString& setting, const QString& keyText) override
    {
        calls << QStringLiteral("register %1 %2").arg(setting, keyText);
        // The key text "taken" stands for a shortcut that cannot be registered; any other text
        // succeeds.
        registered[setting] = keyText != QLatin1String("taken");
        return registered[setting];
    }
    QWidget* dialogParent() override { return nullptr; }
    void loadPage(const QUrl& url) override { calls << QStringLiteral("load ") + url.toString(); }
    void goBack() override { calls << QStringLiteral("back"); }
    void goForward() override { calls << QStringLiteral("forward"); }
    void quitProgram() override { calls << QStringLiteral("quit"); }
    void hideWindow() override { calls << QStringLiteral("hide"); }
    bool restartMonitor() override
    {
        calls << QStringLiteral("restart monitor");
        return hasMonitor;
    }
    void checkUpdate() override
    {
        // Records how many answers the current request's callback had when checkUpdate was called,
        // or -1 without one. The row "checkUpdate answers first" expects 1, so the answer must
        // come before this call.
        calls << QStringLiteral("check update, answered: %1").arg(lastCallback ? lastCallback->answers() : -1);
    }
    bool applyDoubleClickTime(int milliseconds) override
    {
        calls << QStringLiteral("double-click %1").arg(milliseconds);
        // storeTakes decides whether the double-click time is taken; doubleClickTimeNotTaken sets
        // it to false.
        return storeTakes;
    }
    // At once, unless a test hands in the program's own writer.
    void runSettingsWrite(std::function<bool()> write, std::function<void(bool)> done) override
    {
        // Without a writer, done receives write's result at once, on the calling thread, before
        // this returns.
        if (writer)
            writer->run(std::move(write), std::move(done));
        else
            done(write());
    }
    // Set only by hangingSettingsToolLeavesTheEventLoopTurning, and cleared there before its
    // writer is destroyed.
    platform::SettingsWriter* writer = nullptr;

    QMap<QString, QString> values{{"showConf", "Ctrl+Alt+M"}, {"testTool", "Ctrl+Alt+T"},
                                  {"language", "en"}, {"closeFunc", "hide"},
                                  {"MacAddress", "00:11:22:33:44:55"}};
    QString text = QString::fromUtf8(kConfText);
    QMap<QString, bool> registered{{"showConf", true}, {"testTool", false}};
    QStringList calls;
    int writes = 0;
    bool hasMonitor = true;
    bool storeTakes = true;
    // Replaced by send before each request, so checkUpdate sees the callback of the request being
    // handled.
    CefRefPtr<RecordingCallback> lastCallback;
};

// What a request got: "success:TEXT", "failure:TEXT" or "none".
QString outcome(const RecordingCallback& callback)
{
    if (!callback.successes.isEmpty())
        return QStringLiteral("success:") + callback.successes.constFirst();
    if (!callback.failures.isEmpty())
        return QStringLiteral("failure:") + callback.failures.constFirst().second;
    return QStringLiteral("none");
}

} // namespace

class TestSystemCommands : public QObject {
    Q_OBJECT

private:
    QString send(const QString& request)
    {
        // A fresh callback per request, so answers from an earlier request are never counted.
        host.lastCallback = new RecordingCallback;
        dispatcher.handleRequest(request, host.lastCallback.get());
        // The text "answered twice" matches no expected answer, so a double answer always fails
        // the test.
        if (host.lastCallback->answers() > 1)
            return QStringLiteral("answered twice");
        return outcome(*host.lastCallback);
    }

    FakeHost host;
    BridgeDispatcher dispatcher;
    // Serves as the application directory for the whole class; loadurl is expected to resolve
    // paths inside it.
    QTemporaryDir appDir;

private slots:
    // The export suggests a file name; a folder in the suggestion never moves the dialog.
    void saveDialogSuggestsOnlyAFileName_data()
    {
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("shown");
        // Only the last part of the suggestion reaches the name field: "../../etc/evil.pfd" shows
        // "evil.pfd", and ".." shows nothing.
        QTest::newRow("mode name") << "ZQA300 Mode 1.pfd" << "ZQA300 Mode 1.pfd";
        QTest::newRow("with folders") << "../../etc/evil.pfd" << "evil.pfd";
        QTest::newRow("dots") << ".." << "";
        QTest::newRow("none") << "" << "";
    }
    void saveDialogSuggestsOnlyAFileName()
    {
        QFETCH(QString, suggested);
        QFETCH(QString, shown);
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("Documents"))));
        // HOME points at a temporary folder with a Documents folder, where the dialog is expected
        // to start.
        ScopedVariable homeVariable("HOME", home.path().toLocal8Bit());
        // Starts as "unseen", so if no dialog ever opens, even the rows expecting an empty name
        // fail.
        QString seenName = QStringLiteral("unseen");
        QString seenFolder;
        // The check is armed before sending, because the request does not return until the dialog
        // is closed; the check then runs from the dialog's own event loop and cancels it.
        onDialog([&](QFileDialog* dialog) {
            seenName = nameField(dialog);
            seenFolder = dialog->directory().absolutePath();
            dialog->reject();
        });
        const QJsonObject request{{"funcname", "saveFileDialog"}, {"fileName", suggested}};
        // A cancelled dialog gives no answer at all.
        QCOMPARE(send(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact))), QStringLiteral("none"));
        QCOMPARE(seenName, shown);
        QCOMPARE(seenFolder, home.filePath(QStringLiteral("Documents")));
    }

    // The words a user reads in a dialog are the page's, in the user's language: the title,
    // the buttons, the labels and the filter's name (its patterns stay).
    void fileDialogsShowThePagesWords_data()
    {
        QTest::addColumn<QString>("funcname");
        QTest::addColumn<QString>("filter");
        QTest::newRow("save") << "saveFileDialog" << "Profil (*.pfd)";
        QTest::newRow("open") << "openFileDialog" << "Profil (*.pfd)";
        QTest::newRow("program") << "openFileDialogExe" << "Programme (*)";
    }
    void fileDialogsShowThePagesWords()
    {
        QFETCH(QString, funcname);
        QFETCH(QString, filter);
        // Only openFileDialogExe asks for programs, which changes the filter name sent below.
        const bool program = funcname.endsWith(QLatin1String("Exe"));
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("Documents"))));
        ScopedVariable homeVariable("HOME", home.path().toLocal8Bit());
        QString title;
        QStringList buttons, labels, filters;
        onDialog([&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            // Only visible buttons and visible, non-empty labels are collected, since those are
            // what the user reads.
            for (const QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->isVisible())
                    buttons << button->text();
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                if (label->isVisible() && !label->text().isEmpty())
                    labels << label->text();
            filters = dialog->nameFilters();
            dialog->reject();
        });
        const QJsonObject request{{"funcname", funcname},
                                  {"title", "Profil exportieren"},
                                  {"acceptLabel", "Speichern"},
                                  {"rejectLabel", "Abbrechen"},
                                  {"lookInLabel", "Suchen in:"},
                                  {"fileNameLabel", "Dateiname:"},
                                  {"fileTypeLabel", "Dateityp:"},
                                  {"filterName", program ? "Programme" : "Profil"}};
        QCOMPARE(send(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact))), QStringLiteral("none"));
        QCOMPARE(title, QStringLiteral("Profil exportieren"));
        // Sorting makes the comparison independent of the order findChildren returns the buttons
        // in.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"Abbrechen", "Speichern"}));
        for (const char* label : {"Suchen in:", "Dateiname:", "Dateityp:"})
            QVERIFY2(labels.contains(QLatin1String(label)), qPrintable(labels.join('|')));
        QCOMPARE(filters, QStringList{filter});
    }

    void init()
    {
        // Each test starts with a new host and a new dispatcher, and the commands are registered
        // again against that host.
        host = FakeHost();
        dispatcher = BridgeDispatcher();
        registerSystemCommands(dispatcher, host, appDir.path() + QLatin1Char('/'));
    }

    void answersAndCalls_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("calls");
        const QStringList none;
        // The double-click positions run from 0 to 11, and each step takes 70 ms off 970. Position
        // 0 gives 970, 3 gives 760, 5 gives 620 and 11 gives 200.
        QTest::newRow("double-click slowest")
            << R"({"funcname":"modifyMouseDoubleClick","position":0})"
            << "success:modifyMouseDoubleClick success" << QStringList{"double-click 970"};
        QTest::newRow("double-click fastest")
            << R"({"funcname":"modifyMouseDoubleClick","position":11})"
            << "success:modifyMouseDoubleClick success" << QStringList{"double-click 200"};
        // A position sent as text is read as the number.
        QTest::newRow("double-click as text")
            << R"({"funcname":"modifyMouseDoubleClick","position":"5"})"
            << "success:modifyMouseDoubleClick success" << QStringList{"double-click 620"};
        // Positions outside 0 to 11 fail without any call to the host.
        QTest::newRow("double-click 12")
            << R"({"funcname":"modifyMouseDoubleClick","position":12})"
            << "failure:modifyMouseDoubleClick failed" << none;
        QTest::newRow("double-click -1")
            << R"({"funcname":"modifyMouseDoubleClick","position":-1})"
            << "failure:modifyMouseDoubleClick failed" << none;
        // Without a position there is no answer and no call.
        QTest::newRow("double-click without position")
            << R"({"funcname":"modifyMouseDoubleClick"})" << "none" << none;
        // A speed or a wheel line count of 0 is refused before anything reaches the host.
        QTest::newRow("speed off the scale") << R"({"funcname":"modifyMouseSpeed","speednum":0})"
                                             << "failure:modifyMouseSpeed failed" << none;
        QTest::newRow("wheel lines off the scale")
            << R"({"funcname":"modifyMouseScrollLines","linenum":0})"
            << "failure:modifyMouseScrollLines failed" << none;
        QTest::newRow("goback") << R"({"funcname":"goback"})" << "success:goback"
                                << QStringList{"back"};
        QTest::newRow("goforward") << R"({"funcname":"goforward"})" << "success:goforward"
                                   << QStringList{"forward"};
        // "answered: 1" shows that the success answer was sent before checkUpdate ran.
        QTest::newRow("checkUpdate answers first")
            << R"({"funcname":"checkUpdate"})" << "success:checkUpdate success"
            << QStringList{"check update, answered: 1"};
        QTest::newRow("confChanged") << R"({"funcname":"confChanged"})" << "success:confChanged"
                                     << QStringList{"restart monitor"};
        QTest::newRow("closeApp hides") << R"({"funcname":"closeApp"})"
                                        << "success:modify conf sucess" << QStringList{"hide"};
        QTest::newRow("setConf without value") << R"({"funcname":"setConf","confKey":"language"})"
                                               << "none" << none;
        // Command names are matched with their letter case, so "getconf" is no command and gets no
        // answer.
        QTest::newRow("wrong letter case") << R"({"funcname":"getconf"})" << "none" << none;
    }
    void answersAndCalls()
    {
        QFETCH(QString, request);
        QFETCH(QString, answer);
        QFETCH(QStringList, calls);
        QCOMPARE(send(request), answer);
        QCOMPARE(host.calls, calls);
    }

    void doubleClickTimeNotTaken()
    {
        host.storeTakes = false;
        QCOMPARE(send(R"({"funcname":"modifyMouseDoubleClick","position":3})"),
                 QStringLiteral("failure:modifyMouseDoubleClick failed"));
        QCOMPARE(host.calls, QStringList{"double-click 760"});
    }

    void closeBehaviour_data()
    {
        // A null string stands for a missing closeFunc setting, unlike the empty string, which is
        // a present but empty value.
        QTest::addColumn<QString>("closeFunc"); // null: the setting is missing
        QTest::addColumn<QStringList>("calls");
        // Only the exact text "closeapp" quits. "closeApp" and an empty value hide, and a missing
        // setting calls nothing, yet every case answers with success.
        QTest::newRow("closeapp quits") << "closeapp" << QStringList{"quit"};
        QTest::newRow("closeApp hides") << "closeApp" << QStringList{"hide"};
        QTest::newRow("empty hides") << "" << QStringList{"hide"};
        QTest::newRow("missing does nothing") << QString() << QStringList{};
    }
    void closeBehaviour()
    {
        QFETCH(QString, closeFunc);
        QFETCH(QStringList, calls);
        if (closeFunc.isNull())
            host.values.remove(QStringLiteral("closeFunc"));
        else
            host.values[QStringLiteral("closeFunc")] = closeFunc;
        QCOMPARE(send(R"({"funcname":"closeApp"})"), QStringLiteral("success:modify conf sucess"));
        QCOMPARE(host.calls, calls);
    }

    void confChangedWithoutMonitorIsUnanswered()
    {
        // When restartMonitor reports failure, confChanged leaves the request unanswered.
        host.hasMonitor = false;
        QCOMPARE(send(R"({"funcname":"confChanged"})"), QStringLiteral("none"));
    }

    void getConfMarksTheShortcuts()
    {
        const QString answer = send(R"({"funcname":"getConf"})");
        QVERIFY(answer.startsWith(QLatin1String("success:[{")));
        // The flag characters travel escaped, and the keys come sorted.
        QVERIFY(answer.contains(QLatin1String(R"("showConf":"Ctrl+Alt+M,\u0001")")));
        QVERIFY(answer.contains(QLatin1String(R"("testTool":"Ctrl+Alt+T,\u0000")")));
        // mid(8) drops the 8 characters of "success:".
        const QJsonDocument document = QJsonDocument::fromJson(answer.mid(8).toUtf8());
        const QVariantMap settings = document.array().first().toObject().toVariantMap();
        // keys() of a QVariantMap always comes sorted, so this checks which keys are present: all
        // five, MacAddress included.
        QCOMPARE(settings.keys(), QStringList({"MacAddress", "closeFunc", "language", "showConf", "testTool"}));
        QCOMPARE(settings.value("showConf").toString(), QStringLiteral("Ctrl+Alt+M,") + QChar(1));
        QCOMPARE(settings.value("language").toString(), QStringLiteral("en"));
    }

    void getConfWithoutConfiguration()
    {
        host.values.clear();
        // With no configuration values at all, getConf fails with this text.
        QCOMPARE(send(R"({"funcname":"getConf"})"), QStringLiteral("failure:cant find conf.xml"));
    }

    void setConf_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("attributeInText"); // empty: the text stays as it was
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("language") << "language" << "zh-HK" << "success:modify conf sucess"
                                  << R"(language="zh-HK")" << QStringList{};
        QTest::newRow("showConf registered")
            << "showConf" << "Ctrl+Alt+K" << QStringLiteral("success:") + QChar(1)
            << R"(showConf="Ctrl+Alt+K")" << QStringList{"register showConf Ctrl+Alt+K"};
        QTest::newRow("testTool taken")
            << "testTool" << "taken" << QStringLiteral("success:") + QChar(0)
            << R"(testTool="taken")" << QStringList{"register testTool taken"};
        QTest::newRow("unknown key") << "colour" << "red" << "failure:can't find conf name"
                                     << "" << QStringList{};
        // A setting held only in memory is changed there; the file gets no new attribute.
        QTest::newRow("in memory only") << "MacAddress" << "x" << "success:modify conf sucess"
                                        << "" << QStringList{};
    }
    void setConf()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, answer);
        QFETCH(QString, attributeInText);
        QFETCH(QStringList, calls);
        // Kept to prove that a refused key leaves the text exactly as it was.
        const QString before = host.text;
        QCOMPARE(send(QStringLiteral(R"({"funcname":"setConf","confKey":"%1","confValue":"%2"})")
                          .arg(key, value)),
                 answer);
        QCOMPARE(host.calls, calls);
        const bool known = !answer.startsWith(QLatin1String("failure"));
        // QMap::value yields an empty string for a missing key, so this also proves the unknown
        // key was not added.
        QCOMPARE(host.values.value(key), known ? value : QString());
        QCOMPARE(host.writes, known ? 1 : 0);
        if (attributeInText.isEmpty()) {
            // The key must not appear anywhere in the text; neither "colour" nor "MacAddress" is
            // in kConfText.
            QVERIFY(!host.text.contains(key));
        } else {
            QVERIFY(host.text.contains(attributeInText));
            // The rewritten text keeps its XML declaration at the start.
            QVERIFY(host.text.startsWith(QLatin1String("<?xml")));
        }
        if (!known)
            QCOMPARE(host.text, before);
    }

    void setConfOfUnparsableFileIsUnanswered()
    {
        // Unfinished XML: no answer and nothing written.
        host.text = QStringLiteral("<root><client");
        QCOMPARE(send(R"({"funcname":"setConf","confKey":"language","confValue":"ja"})"),
                 QStringLiteral("none"));
        QCOMPARE(host.writes, 0);
    }

    void loadurlStaysInTheApplicationDirectory_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("loadedPath"); // empty: nothing loaded
        QTest::newRow("page") << "/view/index.html" << "/view/index.html";
        QTest::newRow("name with # and %") << "/view/a #1%.html" << "/view/a #1%.html";
        // A path that climbs and comes back resolves to /view/b.html inside the application
        // directory. One that climbs out of it, with or without a leading separator, loads
        // nothing.
        QTest::newRow("dot dot inside") << "/view/../view/b.html" << "/view/b.html";
        QTest::newRow("outside") << "/../secret.html" << "";
        QTest::newRow("no separator") << "x/../../secret.html" << "";
    }
    void loadurlStaysInTheApplicationDirectory()
    {
        QFETCH(QString, url);
        QFETCH(QString, loadedPath);
        QCOMPARE(send(QStringLiteral(R"({"funcname":"loadurl","url":"%1"})").arg(url)),
                 QStringLiteral("none"));
        if (loadedPath.isEmpty()) {
            QCOMPARE(host.calls, QStringList());
            return;
        }
        QCOMPARE(host.calls.size(), 1);
        // mid(5) drops the "load " prefix that FakeHost::loadPage writes.
        const QUrl loaded(host.calls.first().mid(5));
        QVERIFY(loaded.isLocalFile());
        // toLocalFile decodes the URL, so the original "#" and "%" come back only if they were
        // encoded when the page was loaded.
        QCOMPARE(loaded.toLocalFile(), appDir.path() + loadedPath);
    }

    void openUrlHandsTheAddressOn_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("openedAs"); // empty: not handed on
        // Split, because moc takes two slashes for a comment even inside a raw string.
        QTest::newRow("https") << "https:/" "/host/a b?x=1" << "https:/" "/host/a%20b?x=1";
        QTest::newRow("http in capitals") << "HTTP:/" "/host/" << "http:/" "/host/";
        QTest::newRow("mailto") << "mailto:someone@example.com" << "mailto:someone@example.com";
        QTest::newRow("file") << "file:/" "/etc/passwd" << "";
        QTest::newRow("smb") << "smb:/" "/server/share" << "";
        QTest::newRow("registered handler") << "zqa-test:/" "/host/a" << "";
        QTest::newRow("no scheme") << "/usr/bin/xterm" << "";
    }
    void openUrlHandsTheAddressOn()
    {
        QFETCH(QString, url);
        QFETCH(QString, openedAs);
        // With a handler for each scheme, QDesktopServices::openUrl calls openedUrl instead of
        // starting another program, so what is handed on can be seen.
        for (const char* scheme : {"http", "https", "mailto", "file", "smb", "zqa-test"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "openedUrl");
        const QString answer = send(QStringLiteral("{\"funcname\":\"openUrl\",\"url\":\"%1\"}").arg(url));
        // The handlers are removed before any comparison, because a failing QCOMPARE returns early
        // and would leave them in place for later tests.
        for (const char* scheme : {"http", "https", "mailto", "file", "smb", "zqa-test"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        // openUrl answers with success even when it hands nothing on.
        QCOMPARE(answer, QStringLiteral("success:open successed"));
        if (openedAs.isEmpty()) {
            QCOMPARE(opened.size(), 0);
        } else {
            QCOMPARE(opened.size(), 1);
            QCOMPARE(opened.first().toString(QUrl::FullyEncoded), openedAs);
        }
        // Cleared for the next data row.
        opened.clear();
    }

    // A settings tool that hangs: the command waits for it off the GUI thread, whose event loop
    // keeps turning, and then answers that the setting was not taken.
    void hangingSettingsToolLeavesTheEventLoopTurning()
    {
        QTemporaryDir tools;
        QFile stub(tools.filePath("gsettings"));
        QVERIFY(stub.open(QIODevice::WriteOnly));
        stub.write("#!/bin/sh\nexec sleep 60\n");
        stub.close();
        QVERIFY(stub.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
        // The stub, which only sleeps for 60 seconds, is the first gsettings found on PATH. The
        // desktop variable is set to GNOME.
        ScopedVariable path("PATH", tools.path().toLocal8Bit() + ":/usr/bin:/bin");
        ScopedVariable desktop("XDG_CURRENT_DESKTOP", "GNOME");
        platform::SettingsWriter writer;
        // Settings writes now go through the program's SettingsWriter instead of running at once.
        host.writer = &writer;

        // What earlier tests left queued (deferred deletions, closed dialogs) is served first.
        QTest::qWait(200);
        EventLoopWatchdog watchdog;
        watchdog.start();
        host.lastCallback = new RecordingCallback;
        // The request goes to the dispatcher directly, not through send. send reads the outcome as
        // soon as handleRequest returns, which here is before the answer arrives.
        dispatcher.handleRequest(R"({"funcname":"modifyMouseSpeed","speednum":14})", host.lastCallback.get());
        // Waiting at most 30 s, half of the stub's sleep, means the answer must come without
        // waiting for the tool to finish.
        QTRY_COMPARE_WITH_TIMEOUT(host.lastCallback->answers(), 1, 30000);
        watchdog.stop();
        // Cleared before writer goes out of scope, so the host never points at a destroyed writer.
        host.writer = nullptr;

        QCOMPARE(outcome(*host.lastCallback), QStringLiteral("failure:modifyMouseSpeed failed"));
        // Any pause of 100 ms or more in the event loop during the request fails the test.
        QVERIFY2(watchdog.longestGap() < 100,
                 qPrintable(QStringLiteral("the event loop stood still for %1 ms, %2 ms after the request")
                                .arg(watchdog.longestGap()).arg(watchdog.longestGapAt())));
    }

    void fileDialogs_data()
    {
        QTest::addColumn<QString>("funcname");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("nameFilters");
        QTest::addColumn<bool>("executablesOnly");
        // The program dialog lists only executables; the two profile dialogs filter for *.pfd.
        QTest::newRow("save") << "saveFileDialog" << "SaveFileDialog" << QStringList{"pfd(*.pfd)"} << false;
        QTest::newRow("open") << "openFileDialog" << "OpenFileDialog" << QStringList{"pfd(*.pfd)"} << false;
        QTest::newRow("open program") << "openFileDialogExe" << "OpenFileDialog"
                                      << QStringList{"Programs (*)"} << true;
    }
    void fileDialogs()
    {
        QFETCH(QString, funcname);
        QFETCH(QString, caption);
        QFETCH(QStringList, nameFilters);
        QFETCH(bool, executablesOnly);
        const QString request = QStringLiteral(R"({"funcname":"%1"})").arg(funcname);
        // Open dialogs choose an existing program file; the save dialog a new name, since an
        // existing one would ask first whether to replace it.
        const bool saving = funcname.startsWith(QLatin1String("save"));
        const QString chosenName = saving ? QStringLiteral("new.pfd") : QStringLiteral("chosen.pfd");
        const QString chosen = appDir.filePath(chosenName);
        // Open dialogs must be given an existing file, so the file is created and made executable
        // for its owner to suit the program dialog too.
        if (!saving) {
            QFile file(chosen);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.setPermissions(file.permissions() | QFile::ExeOwner);
        }

        // Cancelled: no answer.
        // A home of the test's own, with the Documents folder the dialogs start in.
        QTemporaryDir home;
        // Documents/games gives the dialog a folder to list; run-me is made executable and
        // notes.txt stays plain.
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("Documents/games"))));
        // What the dialog lists there: a folder, a program and a plain file.
        for (const char* name : {"Documents/run-me", "Documents/notes.txt"}) {
            QFile file(home.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n");
            if (QByteArray(name).endsWith("run-me"))
                file.setPermissions(file.permissions() | QFile::ExeOwner);
        }
        ScopedVariable homeVariable("HOME", home.path().toLocal8Bit());
        QFileDialog* seen = nullptr;
        QString seenFolder, seenCaption, seenName;
        QStringList seenFilters;
        bool seenExecutablesOnly = false;
        bool seenListsFolders = false;
        // Starts at 1, so if no dialog is seen the darkness check fails.
        double seenLightness = 1;
        onDialog([&](QFileDialog* dialog) {
            seen = dialog;
            seenFolder = dialog->directory().absolutePath();
            seenCaption = dialog->windowTitle();
            seenFilters = dialog->nameFilters();
            // The listed entries once the folder is read: programs only means the program
            // is there and the plain file is not; folders are always there.
            QStringList listed;
            // The file list is looked up by its object name "listView". read is polled for up to
            // 5000 ms until the games folder appears, and listed keeps the result of the last
            // read.
            if (auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"))) {
                const auto read = [&] {
                    listed.clear();
                    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
                        listed << list->model()->index(row, 0, list->rootIndex()).data().toString();
                    return listed.contains(QStringLiteral("games"));
                };
                // The wait's result is what the test asserts: the folder showed up in time.
                seenListsFolders = QTest::qWaitFor(read, 5000);
            }
            // True only when run-me is listed and notes.txt is not; the program dialog must give
            // true.
            seenExecutablesOnly = listed.contains(QStringLiteral("run-me")) && !listed.contains(QStringLiteral("notes.txt"));
            seenName = nameField(dialog);
            seenLightness = averageLightness(dialog);
            dialog->reject();
        });
        QCOMPARE(send(request), QStringLiteral("none"));
        QVERIFY(seen);
        QCOMPARE(seenCaption, caption);
        QCOMPARE(seenFilters, nameFilters);
        QCOMPARE(seenExecutablesOnly, executablesOnly);
        QVERIFY(seenListsFolders);
        QCOMPARE(seenFolder, home.filePath(QStringLiteral("Documents")));
        // Opened without a suggestion, the name field stays empty.
        QCOMPARE(seenName, QString());
        // Dark like the page, not the light desktop default.
        QVERIFY2(seenLightness < 0.3, qPrintable(QString::number(seenLightness)));

        // Chosen: the path, in native form.
        onDialog([&](QFileDialog* dialog) {
            // As a user types it into the name field.
            if (auto name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(chosen);
            static_cast<QDialog*>(dialog)->accept(); // public there, and virtual
            if (dialog->isVisible())
                dialog->reject(); // the name was not taken: fail without hanging
        });
        // For the save row the chosen new.pfd does not exist yet; the answer is that path with
        // native separators.
        QCOMPARE(send(request), QStringLiteral("success:") + QDir::toNativeSeparators(chosen));
    }

    // A missing documents folder is not typed in as a name: the dialogs start at home instead.
    void fileDialogWithoutDocumentsFolderStartsAtHome()
    {
        // No Documents folder is created in this home.
        QTemporaryDir home;
        ScopedVariable homeVariable("HOME", home.path().toLocal8Bit());
        QString seenFolder, seenName = QStringLiteral("unseen");
        onDialog([&](QFileDialog* dialog) {
            seenFolder = dialog->directory().absolutePath();
            seenName = nameField(dialog);
            dialog->reject();
        });
        QCOMPARE(send(QStringLiteral(R"({"funcname":"saveFileDialog"})")), QStringLiteral("none"));
        // Compared through QDir so both sides have the same absolute form.
        QCOMPARE(seenFolder, QDir(home.path()).absolutePath());
        QCOMPARE(seenName, QString());
    }

    // A name typed without ".pfd" gets it before the dialog looks for the file, so replacing an
    // existing export is asked about, and the answer names the file that is written.
    void saveDialogAddsTheSuffixBeforeAskingToReplace()
    {
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("Documents/games"))));
        // What the dialog lists there: a folder, a program and a plain file.
        for (const char* name : {"Documents/run-me", "Documents/notes.txt"}) {
            QFile file(home.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n");
            if (QByteArray(name).endsWith("run-me"))
                file.setPermissions(file.permissions() | QFile::ExeOwner);
        }
        ScopedVariable homeVariable("HOME", home.path().toLocal8Bit());
        // An existing, empty mode1.pfd in Documents, so saving as "mode1" must ask whether to
        // replace it.
        const QString existing = home.filePath(QStringLiteral("Documents/mode1.pfd"));
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        QString question;
        onDialog([&](QFileDialog* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("mode1"));
            // The question is a modal box of its own: answer it from its event loop.
            QTimer::singleShot(200, [&] {
                if (auto box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    question = box->text();
                    box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)->click() : box->accept();
                }
            });
            static_cast<QDialog*>(dialog)->accept();
            if (dialog->isVisible())
                dialog->reject();
        });
        // The typed "mode1" comes back as the existing Documents/mode1.pfd.
        QCOMPARE(send(QStringLiteral(R"({"funcname":"saveFileDialog"})")), QStringLiteral("success:") + existing);
        QVERIFY2(question.contains(QLatin1String("mode1.pfd")), qPrintable(question));

        // A new name comes back with the suffix too.
        onDialog([&](QFileDialog* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("mode2"));
            static_cast<QDialog*>(dialog)->accept();
            if (dialog->isVisible())
                dialog->reject();
        });
        QCOMPARE(send(QStringLiteral(R"({"funcname":"saveFileDialog"})")),
                 QStringLiteral("success:") + home.filePath(QStringLiteral("Documents/mode2.pfd")));
    }

public slots:
    // QDesktopServices calls this by name, so it must stay a slot called openedUrl.
    void openedUrl(const QUrl& url) { opened << url; }

private:
    static QString nameField(QFileDialog* dialog)
    {
        auto name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // "no name field" can match neither an empty nor a suggested name, so a dialog without the
        // field fails those comparisons.
        return name ? name->text() : QStringLiteral("no name field");
    }

    // The mean lightness (0 black, 1 white) of the dialog as drawn.
    static double averageLightness(QWidget* widget)
    {
        // Samples every fourth pixel in each direction: a 400 by 300 grab gives 100 × 75 = 7500
        // samples. An empty grab counts as fully light (1).
        const QImage picture = widget->grab().toImage();
        double sum = 0;
        int count = 0;
        for (int y = 0; y < picture.height(); y += 4)
            for (int x = 0; x < picture.width(); x += 4, ++count)
                sum += QColor(picture.pixel(x, y)).lightnessF();
        return count ? sum / count : 1;
    }

    // Runs check on the file dialog once it is open, from inside its event loop.
    void onDialog(std::function<void(QFileDialog*)> check)
    {
        // Polls every 20 ms, because the dialog only appears once the request has started its
        // event loop.
        auto timer = new QTimer(this);
        timer->setInterval(20);
        connect(timer, &QTimer::timeout, this, [timer, check] {
            if (auto dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                // The timer is stopped and scheduled for deletion before check runs, so check runs
                // once for the first file dialog found, even if it spins an event loop itself.
                timer->deleteLater();
                timer->stop();
                check(dialog);
            }
        });
        timer->start();
    }

    // Filled by openedUrl, checked and cleared after each openUrl row.
    QList<QUrl> opened;
};

ZQA_TEST_CLASS(TestSystemCommands)
#include "testsystemcommands.moc"
