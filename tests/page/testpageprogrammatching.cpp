// Games started the ways Linux starts them, each bound to mode 2 through the page and switching
// the keyboard to mode 2 while it runs: a launcher that is a symbolic link, a script run by
// python3, a path with spaces, a program replaced on disk while it runs, and a Windows program
// under Wine. Bindings are typed where the user would type the launcher's path, and picked from
// "Choose a running program" where the page offers the running game.

#include "keyboardpagetest.h"
#include "x11windows.h"
#include "zqa_test.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <csignal>
#include <sys/types.h>

namespace {

constexpr int kSwitchTimeout = 10000;

bool copyProgram(const QString& from, const QString& to)
{
    QDir().mkpath(QFileInfo(to).path());
    return QFile::copy(from, to) &&
           QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString wineLoader()
{
    for (const QString& candidate : {QStringLiteral("/usr/lib/wine/wine64"),
                                     QStandardPaths::findExecutable("wine64")}) {
        if (!candidate.isEmpty() && QFileInfo(candidate).isExecutable())
            return candidate;
    }
    return QString();
}

} // namespace

class TestPageProgramMatching : public KeyboardPageTest {
    Q_OBJECT

private slots:
    void cleanup()
    {
        if (game) {
            game->kill();
            game->waitForFinished(5000);
        }
        game.reset();
        if (!winePrefix.isEmpty()) {
            QProcess::execute(QFileInfo(wineLoader()).path() + "/wineserver", {"-k"});
            QDir(winePrefix).removeRecursively();
            winePrefix.clear();
        }
        PageTest::cleanup();
    }

    void runningGameSwitchesMode_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("chosen"); // picked from the running programs, else typed
        QTest::newRow("symbolic-link launcher") << "launcher" << false;
        QTest::newRow("python3 game.py") << "script" << true;
        QTest::newRow("path with spaces") << "spaces" << true;
        QTest::newRow("program replaced while it runs") << "replaced" << false;
        QTest::newRow("Windows program under Wine") << "wine" << true;
        // Typed without a folder: any running program of that file name.
        QTest::newRow("bare file name") << "name" << false;
    }

    void runningGameSwitchesMode()
    {
        QFETCH(QString, kind);
        QFETCH(bool, chosen);
        QTemporaryDir dir;
        const QString folder = QFileInfo(dir.path()).canonicalFilePath();
        QString binding;
        game = std::make_unique<QProcess>();
        if (kind == "launcher") {
            QVERIFY(copyProgram(IDLE_PROGRAM_PATH, folder + "/opt/game-1.2/game-bin"));
            binding = folder + "/bin/game";
            QVERIFY(QDir().mkpath(folder + "/bin"));
            QVERIFY(QFile::link("../opt/game-1.2/game-bin", binding));
            game->start(binding, QStringList());
        } else if (kind == "script") {
            binding = folder + "/game.py";
            QFile script(binding);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("import time\ntime.sleep(120)\n");
            script.close();
            game->setWorkingDirectory(folder);
            game->start("python3", {"game.py"});
        } else if (kind == "spaces") {
            binding = folder + "/My Games/The Game (2024)/the game";
            QVERIFY(copyProgram(IDLE_PROGRAM_PATH, binding));
            game->start(binding, QStringList());
        } else if (kind == "name") {
            QVERIFY(copyProgram(IDLE_PROGRAM_PATH, folder + "/games/zqa-bare-game"));
            binding = QStringLiteral("zqa-bare-game");
            game->start(folder + "/games/zqa-bare-game", QStringList());
        } else if (kind == "replaced") {
            binding = folder + "/game";
            QVERIFY(copyProgram(IDLE_PROGRAM_PATH, binding));
            game->start(binding, QStringList());
            QVERIFY(game->waitForStarted(5000));
            QVERIFY(QFile::remove(binding));
            QVERIFY(copyProgram(IDLE_PROGRAM_PATH, binding));
        } else {
            startUnderWine(folder, binding);
            if (QTest::currentTestFailed() || binding.isEmpty())
                return;
        }
        QVERIFY(game->waitForStarted(5000));

        DevToolsClient& page = this->page();
        QVERIFY(page.click("#nav [data-view=modes]"));
        if (chosen) {
            QVERIFY2(chooseRunningProgram(binding), qPrintable(binding));
        } else {
            QVERIFY(page.click("#mode-2-path"));
            QVERIFY(page.insertText(binding));
            QVERIFY(page.click("#mode-2-bind"));
            if (kind == "name")
                QVERIFY(page.waitFor("document.querySelector('#mode-2-hint')?.textContent.includes('any program named zqa-bare-game')"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(session->documentOnDisk().contains(
            QStringLiteral("bindingProcess=\"%1\"").arg(binding.toHtmlEscaped()).toUtf8()), 5000);

        QTRY_COMPARE_WITH_TIMEOUT(session->simLastNotify(), QStringLiteral("0x0201"), kSwitchTimeout);
        game->kill();
        game->waitForFinished(5000);
        if (kind == "wine")
            QProcess::execute(QFileInfo(wineLoader()).path() + "/wineserver", {"-k"});
        QTRY_COMPARE_WITH_TIMEOUT(session->simLastNotify(), QStringLiteral("0x0101"), kSwitchTimeout);
    }

    // The chooser lists the user's programs but not this program or its helpers; it is one Tab
    // stop whose search field narrows the list, Enter picks and Escape closes.
    void chooserListsUsersProgramsAndWorksByKeyboard()
    {
        QTemporaryDir dir;
        const QString binding = QFileInfo(dir.path()).canonicalFilePath() + "/zqa-chooser-game";
        QVERIFY(copyProgram(IDLE_PROGRAM_PATH, binding));
        game = std::make_unique<QProcess>();
        game->start(binding, QStringList());
        QVERIFY(game->waitForStarted(5000));
        DevToolsClient& page = this->page();
        QVERIFY(page.click("#nav [data-view=modes]"));
        QVERIFY(page.click("#mode-2-choose"));
        QVERIFY(page.waitFor("document.activeElement?.id === 'mode-2-program-search'"));
        const QString bindings = page.evaluate(
            "[...document.querySelectorAll('#mode-2-programs [data-binding]')].map(e => e.dataset.binding).join('\\n')").toString();
        QVERIFY2(bindings.contains(binding), qPrintable(bindings));
        const QString appDir = QFileInfo(session->appPath("velk")).canonicalPath();
        for (const QString& listed : bindings.split('\n')) {
            QVERIFY2(!listed.startsWith(appDir + '/'), qPrintable(listed));
            QVERIFY2(!listed.endsWith("/QtWebEngineProcess"), qPrintable(listed));
        }
        // One Tab stop: nothing else inside the chooser takes the focus by Tab.
        QCOMPARE(page.evaluate("[...document.querySelectorAll('#mode-2-programs button, #mode-2-programs input, #mode-2-programs [tabindex]')]"
                               ".filter(e => e.tabIndex >= 0 && !e.disabled).length").toInt(), 1);
        // Escape closes it.
        QVERIFY(session->pressKeys({"Escape"}));
        QVERIFY(page.waitFor("!document.querySelector('#mode-2-programs')"));
        // Narrowed by typing, picked with Enter.
        QVERIFY(page.click("#mode-2-choose"));
        QVERIFY(page.waitFor("document.activeElement?.id === 'mode-2-program-search'"));
        QVERIFY(page.insertText("zqa-chooser"));
        QVERIFY(page.waitFor("document.querySelectorAll('#mode-2-programs [data-binding]').length === 1"));
        QVERIFY(session->pressKeys({"Return"}));
        QTRY_VERIFY_WITH_TIMEOUT(session->documentOnDisk().contains(
            QStringLiteral("bindingProcess=\"%1\"").arg(binding).toUtf8()), 5000);
        QVERIFY(!session->screenshot("chooser").isEmpty());
    }

    // Programs a user meets on the desktop come first: one with a window, then one started from
    // the desktop session (here: by the test, which started the program too), then one that
    // left the session (its parent ended, as a service's does). Their names sort the other way.
    void chooserListsDesktopProgramsFirst()
    {
        QTemporaryDir dir;
        const QString folder = QFileInfo(dir.path()).canonicalFilePath();
        const QString windowed = folder + "/zqa-c-windowed", inSession = folder + "/zqa-b-session",
                      detached = folder + "/zqa-a-detached";
        QVERIFY(copyProgram(KEYTARGET_PATH, windowed));
        QVERIFY(copyProgram(IDLE_PROGRAM_PATH, inSession));
        QVERIFY(copyProgram(IDLE_PROGRAM_PATH, detached));
        auto window = std::make_unique<QProcess>();
        window->start(windowed, QStringList());
        QVERIFY(window->waitForStarted(5000));
        QTRY_COMPARE_WITH_TIMEOUT(x11windows::viewableCount("keytarget"), 1, 10000);
        game = std::make_unique<QProcess>();
        game->start(inSession, QStringList());
        QVERIFY(game->waitForStarted(5000));
        QProcess shell;
        shell.start("sh", {"-c", QStringLiteral("'%1' </dev/null >/dev/null 2>&1 & echo $!").arg(detached)});
        QVERIFY(shell.waitForFinished(5000));
        const qint64 detachedId = shell.readAllStandardOutput().trimmed().toLongLong();
        QVERIFY(detachedId > 0);
        struct Ender {
            qint64 id;
            ~Ender() { ::kill(pid_t(id), SIGKILL); }
        } ender{detachedId};

        DevToolsClient& page = this->page();
        QVERIFY(page.click("#nav [data-view=modes]"));
        QVERIFY(page.click("#mode-2-choose"));
        QVERIFY(page.waitFor("document.querySelector('#mode-2-programs [data-binding]')"));
        const QStringList bindings = page.evaluate(
            "[...document.querySelectorAll('#mode-2-programs [data-binding]')].map(e => e.dataset.binding).join('\\n')")
                                         .toString().split('\n');
        const int windowedAt = bindings.indexOf(windowed), sessionAt = bindings.indexOf(inSession),
                  detachedAt = bindings.indexOf(detached);
        QVERIFY2(windowedAt >= 0 && sessionAt >= 0 && detachedAt >= 0, qPrintable(bindings.join(' ')));
        QVERIFY2(windowedAt < sessionAt && sessionAt < detachedAt, qPrintable(bindings.join(' ')));
        window->kill();
        window->waitForFinished(5000);
    }

private:
    // Opens "Choose a running program" for mode 2 and picks `binding`; the list is asked for
    // again until it shows it (Wine starts the program a moment after its loader).
    bool chooseRunningProgram(const QString& binding)
    {
        const QString item = QStringLiteral("#mode-2-programs [data-binding=\"%1\"]").arg(binding);
        QDeadlineTimer deadline(kSwitchTimeout);
        while (!deadline.hasExpired()) {
            if (!page().click("#mode-2-choose") || !page().waitFor("document.querySelector('#mode-2-programs')", 5000))
                return false;
            if (page().evaluate(QStringLiteral("!!document.querySelector('%1')").arg(item)).toBool())
                return page().click(item);
            QTest::qWait(300);
        }
        return false;
    }

    // Wine runs the mingw-built idle program from drive C: of a prefix of its own, named by its
    // Windows path as a game launcher names it; the binding is the file the user would browse to.
    void startUnderWine(const QString& folder, QString& binding)
    {
        const QString wine = wineLoader();
        if (wine.isEmpty() || !QFile::exists(WINDOWS_IDLE_PROGRAM_PATH))
            QSKIP("Wine or the mingw-built idle program is missing (script/bootstrap installs both)");
        winePrefix = folder + "/prefix";
        binding = winePrefix + "/drive_c/Games/Some Game/Game.exe";
        QVERIFY(copyProgram(WINDOWS_IDLE_PROGRAM_PATH, binding));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("WINEPREFIX", winePrefix);
        environment.insert("WINEDEBUG", "-all");
        environment.insert("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d");
        // Creating the prefix first keeps the program's own start short.
        QProcess boot;
        boot.setProcessEnvironment(environment);
        boot.start(wine, {"wineboot", "--init"});
        QVERIFY(boot.waitForFinished(90000));
        game->setProcessEnvironment(environment);
        game->start(wine, {"C:\\Games\\Some Game\\Game.exe"});
    }

    std::unique_ptr<QProcess> game;
    QString winePrefix;
};

ZQA_TEST_CLASS(TestPageProgramMatching)
#include "testpageprogrammatching.moc"
