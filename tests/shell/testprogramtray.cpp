// The tray icon of the running program in a real tray host (trayer) on the test's display:
// the icon is embedded, clicks and the menu's Open show the hidden window, the menu's texts
// (and an open update dialog's) follow the "language" setting at once, and Exit writes the
// changed documents and ends the program while the window is hidden.

#include "commandprogram.h"
#include "x11windows.h"
#include "zqa_test.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QtTest>

namespace {

const QString kWindowTitle = QStringLiteral("ZQA300 gaming keyboard");

// The program's open context menu (or message balloon): its one viewable top-level window
// besides the main window.
x11windows::TopLevel openMenu()
{
    for (const x11windows::TopLevel& window : x11windows::all()) {
        if (window.viewable && window.className == QLatin1String("velk")
            && window.title != kWindowTitle && window.geometry.width() > 1)
            return window;
    }
    return {};
}

QImage capture(unsigned long window)
{
    QProcess import;
    import.start(QStringLiteral("import"),
                 {QStringLiteral("-window"), QString::number(window), QStringLiteral("png:-")});
    import.waitForFinished(15000);
    return QImage::fromData(import.readAllStandardOutput(), "PNG");
}

} // namespace

class TestProgramTray : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        tray.start(QStringLiteral("trayer"),
                   {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "200",
                    "--heighttype", "pixel", "--height", "32", "--SetDockType", "false"});
        QVERIFY2(tray.waitForStarted(), "trayer is missing: script/bootstrap installs it");
        QTRY_VERIFY_WITH_TIMEOUT(x11windows::selectionHasOwner("_NET_SYSTEM_TRAY_S0"), 10000);
    }
    void cleanupTestCase()
    {
        tray.kill();
        tray.waitForFinished();
    }

    void iconEmbeddedAndClicksShowTheWindow()
    {
        CommandProgram program(QStringLiteral("language=\"en\""));
        QVERIFY(program.isReady());
        QVERIFY(program.start({QStringLiteral("-autostart")}));
        const QRect icon = waitForIcon();
        QVERIFY(!icon.isEmpty());
        QCOMPARE(x11windows::viewableCount(kWindowTitle), 0);

        click(icon, 1);
        QTRY_COMPARE_WITH_TIMEOUT(x11windows::viewableCount(kWindowTitle), 1, 10000);

        // Closed by the window system, it hides; the menu's Open brings it back.
        QVERIFY(x11windows::requestClose(x11windows::withTitle(kWindowTitle).first().id));
        QTRY_COMPARE_WITH_TIMEOUT(x11windows::viewableCount(kWindowTitle), 0, 10000);
        QVERIFY(rightClick(icon));
        x11windows::xdotool({"key", "Down", "Return"});
        QTRY_COMPARE_WITH_TIMEOUT(x11windows::viewableCount(kWindowTitle), 1, 10000);
    }

    // The same menu drawn for two languages tells whether its texts changed.
    void menuTextsFollowTheLanguage()
    {
        QImage english;
        {
            CommandProgram program(QStringLiteral("language=\"en\""));
            QVERIFY(program.isReady());
            QVERIFY(program.start({QStringLiteral("-autostart")}));
            QVERIFY(rightClick(waitForIcon()));
            english = capture(openMenu().id);
            x11windows::xdotool({"key", "Escape"});
        }
        QVERIFY(!english.isNull());
        CommandProgram program(QStringLiteral("language=\"zh-HK\""));
        QVERIFY(program.isReady());
        QVERIFY(program.start({QStringLiteral("-autostart")}));
        const QRect icon = waitForIcon();
        QVERIFY(rightClick(icon));
        const QImage chinese = capture(openMenu().id);
        x11windows::xdotool({"key", "Escape"});
        QVERIFY(!chinese.isNull());
        QVERIFY(chinese != english);

        QTRY_VERIFY_WITH_TIMEOUT(openMenu().id == 0, 10000);
        QCOMPARE(program.ask(R"({"funcname":"setConf","confKey":"language","confValue":"en"})"),
                 QStringLiteral("success:modify conf sucess"));
        QVERIFY(rightClick(icon));
        QCOMPARE(capture(openMenu().id), english);
        x11windows::xdotool({"key", "Escape"});
    }

    // The page's setConf changes the language while the tray menu is open, and while the
    // update dialog is: the menu's drawing, the dialog's title (read from the window system)
    // and its drawing change at once; back in English both look as before. (The dialog is
    // modal, so the menu cannot be opened while it is up.)
    void menuAndUpdateDialogFollowTheSettingLive()
    {
        const QString english = QStringLiteral("ZQA300 Update");
        const QString german = QStringLiteral("ZQA300-Aktualisierung");
        CommandProgram program(
            QStringLiteral("language=\"en\" updateUrl=\"http://127.0.0.1:9\""));
        QVERIFY(program.isReady());
        QVERIFY(program.start({QStringLiteral("-autostart")}));
        const QRect icon = waitForIcon();
        QVERIFY(rightClick(icon));
        const unsigned long menu = openMenu().id;
        const QImage englishMenu = capture(menu);
        QVERIFY(!englishMenu.isNull());
        QCOMPARE(program.ask(R"({"funcname":"setConf","confKey":"language","confValue":"de-DE"})"),
                 QStringLiteral("success:modify conf sucess"));
        QTest::qWait(500); // drawn
        QCOMPARE(openMenu().id, menu);  // still open
        const QImage germanMenu = capture(menu);
        x11windows::xdotool({"key", "Escape"});
        QVERIFY(!germanMenu.isNull());
        QVERIFY(germanMenu != englishMenu);
        QTRY_VERIFY_WITH_TIMEOUT(openMenu().id == 0, 10000);
        QCOMPARE(program.ask(R"({"funcname":"setConf","confKey":"language","confValue":"en"})"),
                 QStringLiteral("success:modify conf sucess"));
        QVERIFY(rightClick(icon));
        QCOMPARE(capture(openMenu().id), englishMenu);
        x11windows::xdotool({"key", "Escape"});
        QTRY_VERIFY_WITH_TIMEOUT(openMenu().id == 0, 10000);

        // A check the user asked for, which cannot reach the service: the dialog says so.
        QCOMPARE(program.ask(R"({"funcname":"checkUpdate"})"),
                 QStringLiteral("success:checkUpdate success"));
        QTRY_COMPARE_WITH_TIMEOUT(x11windows::viewableCount(english), 1, 15000);
        QTest::qWait(500); // drawn
        const QImage englishDialog = capture(x11windows::withTitle(english).first().id);
        QVERIFY(!englishDialog.isNull());
        QCOMPARE(program.ask(R"({"funcname":"setConf","confKey":"language","confValue":"de-DE"})"),
                 QStringLiteral("success:modify conf sucess"));
        QTRY_COMPARE_WITH_TIMEOUT(x11windows::viewableCount(german), 1, 10000);
        QCOMPARE(x11windows::viewableCount(english), 0);
        QTest::qWait(500); // drawn
        QVERIFY(capture(x11windows::withTitle(german).first().id) != englishDialog);
        QCOMPARE(program.ask(R"({"funcname":"setConf","confKey":"language","confValue":"en"})"),
                 QStringLiteral("success:modify conf sucess"));
        QTRY_COMPARE_WITH_TIMEOUT(x11windows::viewableCount(english), 1, 10000);
        QTest::qWait(500); // drawn
        QCOMPARE(capture(x11windows::withTitle(english).first().id), englishDialog);
    }

    void exitWritesDocumentsAndEnds()
    {
        CommandProgram program(QStringLiteral("language=\"en\""));
        QVERIFY(program.isReady());
        QVERIFY(program.program().writeFile(QStringLiteral("view/xml/doc.xml"), "<root><a/></root>"));
        QProcess* process = program.start({QStringLiteral("-autostart")});
        QVERIFY(process);
        QCOMPARE(program.ask(R"({"funcname":"modifyAddProfile","filePath":"view/xml/doc.xml","xpath":"/root/a","attribute":"b","attributeValue":"1"})"),
                 QStringLiteral("success:modifyAddProfile success"));
        QVERIFY(rightClick(waitForIcon()));
        x11windows::xdotool({"key", "Up", "Return"}); // the last entry
        QVERIFY(process->waitForFinished(20000));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
        QFile document(program.program().appDir() + QStringLiteral("/view/xml/doc.xml"));
        QVERIFY(document.open(QIODevice::ReadOnly));
        QVERIFY(document.readAll().contains("b=\"1\""));
    }

    // A keyboard left in firmware-update mode is written again at start-up, and the program
    // tells so beside its own tray icon, without a second icon.
    void recoveryMessageUsesTheTrayIcon()
    {
        CommandProgram program(QStringLiteral("language=\"en\""));
        QVERIFY(program.isReady());
        ProgramFixture& fixture = program.program();
        QVERIFY(fixture.addSimulator());
        QVERIFY(fixture.simulator({QStringLiteral("list")}));
        QVERIFY(fixture.writeFile(QStringLiteral("devsim-state/devices/ZQA300/runtime.json"),
                                  R"({"mode":"update","lastNotify":-1})"));
        QByteArray firmware("VERSION=9.9.9\n");
        firmware.append(QByteArray(4500, 'x'));
        QVERIFY(fixture.writeFile(QStringLiteral("firmware.raw"), firmware));
        // The signed package an update keeps before it writes the first block.
        const QString image = fixture.appDir() + QStringLiteral("/firmware-source/firmware/update.bin");
        QVERIFY(QDir().mkpath(QFileInfo(image).absolutePath()));
        QCOMPARE(QProcess::execute(QStringLiteral(ZQA_FIRMWAREBUILDER),
                                   {fixture.appDir() + QStringLiteral("/firmware.raw"), image}),
                 0);
        QVERIFY(QDir().mkpath(fixture.appDir() + QStringLiteral("/tupdates/firmware/last")));
        QCOMPARE(QProcess::execute(QStringLiteral(ZQA_PACKAGEBUILDER),
                                   {QStringLiteral("--kind"), QStringLiteral("firmware"),
                                    QStringLiteral("--key"), QStringLiteral(ZQA_DEV_PRIVATE_KEY),
                                    QFileInfo(image).absolutePath(), QStringLiteral("1.0"),
                                    fixture.appDir() + QStringLiteral("/tupdates/firmware/last/update.package")}),
                 0);
        QVERIFY(program.start({QStringLiteral("-autostart")}));
        QVERIFY(!waitForIcon().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(fixture.log().contains("Firmware: keyboard recovered"), 40000);
        // The message is up (a balloon beside the icon) while the tray holds one icon only.
        QTRY_VERIFY_WITH_TIMEOUT(openMenu().id != 0, 10000);
        QCOMPARE(x11windows::embeddedCount(QStringLiteral("panel"), QStringLiteral("velk")), 1);
        QTest::qWait(500);
        QCOMPARE(x11windows::embeddedCount(QStringLiteral("panel"), QStringLiteral("velk")), 1);
    }

private:
    static QRect waitForIcon()
    {
        // An empty rectangle when no icon was embedded in time; every caller checks it.
        QRect icon;
        if (!QTest::qWaitFor([&] { return !(icon = x11windows::embeddedWindow("panel", "velk")).isEmpty(); },
                             15000))
            return QRect();
        return icon;
    }
    static void click(const QRect& icon, int button)
    {
        x11windows::xdotool({"mousemove", QString::number(icon.center().x()), QString::number(icon.center().y()),
                 "click", QString::number(button)});
    }
    // Opens the icon's menu; true once it is on the screen.
    static bool rightClick(const QRect& icon)
    {
        if (icon.isEmpty())
            return false;
        click(icon, 3);
        if (!QTest::qWaitFor([] { return openMenu().id != 0; }, 10000))
            return false;
        QTest::qWait(300); // drawn
        return true;
    }

    QProcess tray;
};

ZQA_TEST_CLASS(TestProgramTray)
#include "testprogramtray.moc"
