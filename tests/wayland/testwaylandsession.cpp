// The program in Wayland sessions, under compositors the test starts: weston headless, and
// kwin_wayland nested as a window on the test's X display, where xdotool acts as the seat's
// keyboard and mouse. Natively (Qt's Wayland plugin) and through KWin's Xwayland: the program
// starts and lists the keyboard, knows its session, moves its window by the title bar through
// the compositor, takes a global shortcut through KDE's shortcut service, records the keys
// typed into its own window, and says on the page what the desktop does not allow.

#include "pagesession.h"
#include "privatesessionbus.h"
#include "waylandcompositor.h"
#include "zqa_test.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

const QString kTitle = QStringLiteral("ZQA300 gaming keyboard");

// Runs xdotool on a display; its standard output.
QString xdotool(const QString& display, const QStringList& arguments)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(10000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// The outer rectangle of the program's main window on an X display; null when it has none.
QRect windowGeometry(const QString& display)
{
    const QString id = xdotool(display, {"search", "--onlyvisible", "--name", kTitle}).section('\n', 0, 0);
    if (id.isEmpty())
        return QRect();
    QRect rect;
    for (const QString& line : xdotool(display, {"getwindowgeometry", "--shell", id}).split('\n')) {
        const int value = line.section('=', 1).toInt();
        if (line.startsWith("X="))
            rect.moveLeft(value);
        else if (line.startsWith("Y="))
            rect.moveTop(value);
        else if (line.startsWith("WIDTH="))
            rect.setWidth(value);
        else if (line.startsWith("HEIGHT="))
            rect.setHeight(value);
    }
    return rect;
}

// The ICCCM state of the program's main window: "Normal", "Iconic", or "Withdrawn" when hidden.
QString windowState(const QString& display)
{
    const QString id = xdotool(display, {"search", "--name", kTitle}).section('\n', 0, 0);
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {"-display", display, "-id", id, "WM_STATE"});
    xprop.waitForFinished(5000);
    const QString text = QString::fromUtf8(xprop.readAllStandardOutput());
    if (text.contains("window state: Normal"))
        return QStringLiteral("Normal");
    if (text.contains("window state: Iconic"))
        return QStringLiteral("Iconic");
    return QStringLiteral("Withdrawn");
}

// The nested compositor's own window on the test's display (named only by _NET_WM_NAME, which
// xdotool does not search).
QRect compositorWindow()
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {"-root", "-children"});
    xwininfo.waitForFinished(5000);
    const QRegularExpression line(
        QStringLiteral("\"KDE Wayland Compositor[^\"]*\":[^\\n]*?(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)"));
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(xwininfo.readAllStandardOutput()));
    if (!match.hasMatch())
        return QRect();
    return QRect(match.captured(3).toInt(), match.captured(4).toInt(), match.captured(1).toInt(),
                 match.captured(2).toInt());
}

// Sends a request through the page's query channel; "success:TEXT" or "failure:TEXT".
QString ask(DevToolsClient& page, const QString& request)
{
    const QString script = QStringLiteral(
        "new Promise((resolve) => window.cefQuery({request: %1, persistent: false,"
        " onSuccess: (a) => resolve('success:' + a), onFailure: (c, a) => resolve('failure:' + a)}))")
                               .arg(QString::fromUtf8(QJsonDocument(QJsonArray{request}).toJson(QJsonDocument::Compact)).mid(1).chopped(1));
    return page.evaluate(script, 10000).toString();
}

QJsonObject desktopSupport(DevToolsClient& page)
{
    const QString answer = ask(page, QStringLiteral("{\"funcname\":\"getDesktopSupport\"}"));
    return QJsonDocument::fromJson(answer.mid(answer.indexOf(':') + 1).toUtf8()).object();
}

// How many pages the program shows (the main window's, and the pop-up's while it is open).
int pageCount(int debuggingPort)
{
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/json").arg(debuggingPort))));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    int count = 0;
    for (const QJsonValue& target : QJsonDocument::fromJson(reply->readAll()).array()) {
        // The pop-up loads the same page with a fragment (#quick).
        if (QUrl(target.toObject().value("url").toString()).path().endsWith("/view/index.html"))
            ++count;
    }
    reply->deleteLater();
    return count;
}

} // namespace

// What every Wayland session test needs: a session bus of its own, a compositor, the program
// with its page; all ended after each test.
class WaylandSessionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testBus = qgetenv("DBUS_SESSION_BUS_ADDRESS"); }

    void cleanup()
    {
        session.reset();
        compositor.reset();
        bus.reset();
        qputenv("DBUS_SESSION_BUS_ADDRESS", testBus);
    }

protected:
    bool startBus()
    {
        bus = std::make_unique<PrivateSessionBus>();
        return bus->isRunning();
    }

    bool startCompositor(WaylandCompositor::Kind kind, bool xwayland)
    {
        compositor = std::make_unique<WaylandCompositor>();
        if (bus)
            qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toUtf8());
        const bool started = compositor->start(kind, xwayland);
        if (!started)
            qWarning("%s", qPrintable(compositor->error()));
        return started;
    }

    bool startProgram(const QList<QPair<QString, QString>>& environment)
    {
        session = std::make_unique<PageSession>();
        if (!session->prepare())
            return false;
        session->setEnvironment("WAYLAND_DISPLAY", compositor->socketPath());
        session->setEnvironment("XDG_CURRENT_DESKTOP", "KDE");
        // The program's bus: the test's own, or none at all (no tray host, no shortcut service).
        session->setEnvironment("DBUS_SESSION_BUS_ADDRESS", bus ? bus->address() : QStringLiteral("unix:path=/nonexistent"));
        for (const auto& variable : environment)
            session->setEnvironment(variable.first, variable.second);
        const bool started = session->start();
        if (!started)
            qWarning("%s\n%s", qPrintable(session->error()), compositor->log().constData());
        return started;
    }

    // The nested compositor gets the test display's pointer and keyboard, as a user's seat.
    void focusCompositor()
    {
        const QRect output = compositorWindow();
        xdotool(qEnvironmentVariable("DISPLAY"), {"mousemove", QString::number(output.center().x()),
                                                 QString::number(output.top() + 5)});
        QTest::qWait(300);
    }

    QByteArray testBus;
    std::unique_ptr<PrivateSessionBus> bus;
    std::unique_ptr<WaylandCompositor> compositor;
    std::unique_ptr<PageSession> session;
};

class TestWaylandWeston : public WaylandSessionTest {
    Q_OBJECT

private slots:
    // Native Wayland without an X server, no tray host and no shortcut service: the program
    // runs, lists the keyboard, and the page says what this desktop does not allow.
    void nativeWithoutXOnWeston()
    {
        QVERIFY(startCompositor(WaylandCompositor::Kind::WestonHeadless, false));
        QVERIFY(startProgram({{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ""}}));
        DevToolsClient& page = session->page();
        QVERIFY2(page.waitFor("document.querySelector('#device-list .device-name')?.textContent === 'ZQA300'", 15000),
                 qPrintable(page.lastError()));

        const QJsonObject support = desktopSupport(page);
        QCOMPARE(support.value("session").toString(), QStringLiteral("wayland"));
        QCOMPARE(support.value("shortcuts").toString(), QStringLiteral("nowhere"));
        QCOMPARE(support.value("recording").toString(), QStringLiteral("thisprogram"));
        QCOMPARE(support.value("closesToTray").toBool(), false);

        // No tray: closing minimises, and the page says so.
        QVERIFY(page.waitFor("document.querySelector('#desktop-no-tray')?.textContent.includes('minimises')", 5000));
        // No shortcut service: the page names the command to bind instead of a false warning.
        QVERIFY(page.click("#nav [data-view=settings]"));
        QVERIFY(page.waitFor("document.querySelector('#shortcut-reach')?.textContent.includes('velk --toggle-popup')", 5000));
        QVERIFY(page.evaluate("!document.querySelector('#shortcut-showConf-warning')").toBool());

        // Recording starts (this window's keys can be seen) and says what it cannot see.
        QVERIFY(page.click("#nav [data-view=macros]"));
        QVERIFY(page.click("#macro-new"));
        QVERIFY(page.click("#macro-record"));
        QVERIFY(page.waitFor("document.querySelector('#macro-recording-reach')?.textContent.includes('own window')", 5000));
        QVERIFY(page.evaluate("!!document.querySelector('#macro-stop')").toBool());
    }
};

class TestWaylandKWinXwayland : public WaylandSessionTest {
    Q_OBJECT

private slots:
    // Through KWin's Xwayland: X11 windows in a Wayland session. A drag on the title bar moves
    // the window by the compositor's own move; shortcuts go through KDE's service.
    void xwaylandOnKWin()
    {
        QVERIFY(startBus());
        QVERIFY(startCompositor(WaylandCompositor::Kind::KWinNested, true));
        QVERIFY(startProgram({{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", compositor->xwaylandDisplay()}}));
        DevToolsClient& page = session->page();
        QVERIFY2(page.waitFor("document.querySelector('#device-list .device-name')?.textContent === 'ZQA300'", 15000),
                 qPrintable(page.lastError()));
        const QJsonObject support = desktopSupport(page);
        QCOMPARE(support.value("session").toString(), QStringLiteral("xwayland"));
        QCOMPARE(support.value("desktop").toString(), QStringLiteral("kde"));
        QCOMPARE(support.value("shortcuts").toString(), QStringLiteral("everywhere"));
        QCOMPARE(support.value("recording").toString(), QStringLiteral("xwindows"));

        QRect before;
        QTRY_VERIFY_WITH_TIMEOUT(!(before = windowGeometry(compositor->xwaylandDisplay())).isEmpty(), 10000);
        const QRect output = compositorWindow();
        QVERIFY(!output.isEmpty());
        const QJsonObject bar = page.evaluate(
            "(() => { const r = document.getElementById('titlebar').getBoundingClientRect();"
            " return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; })()").toObject();
        const QPoint press = output.topLeft() + before.topLeft()
                             + QPoint(bar.value("x").toInt() + 4, bar.value("y").toInt() + 4);
        const QString display = qEnvironmentVariable("DISPLAY");
        xdotool(display, {"mousemove", QString::number(press.x()), QString::number(press.y())});
        xdotool(display, {"mousedown", "1"});
        QTest::qWait(300);
        for (int step = 1; step <= 10; ++step) {
            xdotool(display, {"mousemove", QString::number(press.x() + 12 * step), QString::number(press.y() + 8 * step)});
            QTest::qWait(50);
        }
        xdotool(display, {"mouseup", "1"});
        // The window follows the pointer (the compositor may start the move a few pixels late).
        const QPoint moved = before.topLeft() + QPoint(120, 80);
        QTRY_VERIFY_WITH_TIMEOUT(
            (windowGeometry(compositor->xwaylandDisplay()).topLeft() - moved).manhattanLength() <= 16, 5000);
        QCOMPARE(windowGeometry(compositor->xwaylandDisplay()).size(), before.size());
    }

    // No tray host at start (KWin alone has none): closing minimises the window and the page
    // says so. A tray that comes up later gets the icon, and closing hides the window again.
    void trayHostComingUpLater()
    {
        QVERIFY(startBus());
        QVERIFY(startCompositor(WaylandCompositor::Kind::KWinNested, true));
        const QString display = compositor->xwaylandDisplay();
        QVERIFY(startProgram({{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", display}}));
        DevToolsClient& page = session->page();
        QCOMPARE(desktopSupport(page).value("closesToTray").toBool(), false);
        QVERIFY(page.waitFor("document.querySelector('#desktop-no-tray')?.textContent.includes('minimises')", 5000));
        QTRY_VERIFY_WITH_TIMEOUT(!windowGeometry(display).isEmpty(), 10000);
        QVERIFY(page.click("#btn-close"));
        QTRY_COMPARE_WITH_TIMEOUT(windowState(display), QStringLiteral("Iconic"), 5000);

        QProcess watcher;
        watcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        watcher.start(QStringLiteral(FAKE_WATCHER_PATH), QStringList());
        QVERIFY(watcher.waitForStarted(5000));
        QByteArray heard;
        QTRY_VERIFY_WITH_TIMEOUT((heard += watcher.readAllStandardOutput()).contains("registered org.kde.StatusNotifierItem-"), 10000);
        QCOMPARE(desktopSupport(page).value("closesToTray").toBool(), true);
        xdotool(display, {"search", "--name", kTitle, "windowactivate"});
        QTRY_COMPARE_WITH_TIMEOUT(windowState(display), QStringLiteral("Normal"), 5000);
        QVERIFY(page.click("#btn-close"));
        QTRY_COMPARE_WITH_TIMEOUT(windowState(display), QStringLiteral("Withdrawn"), 5000);
        watcher.kill();
        watcher.waitForFinished();
    }
};

class TestWaylandKWinNative : public WaylandSessionTest {
    Q_OBJECT

private slots:
    // Natively under KWin: a shortcut taken through kglobalaccel fires while a native Wayland
    // window (the program's own) has the focus, and opens the pop-up.
    void shortcutThroughKGlobalAccel()
    {
        QVERIFY(startBus());
        QVERIFY(startCompositor(WaylandCompositor::Kind::KWinNested, false));
        QVERIFY(startProgram({{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ""}}));
        DevToolsClient& page = session->page();
        QCOMPARE(desktopSupport(page).value("shortcuts").toString(), QStringLiteral("everywhere"));
        QCOMPARE(ask(page, R"({"funcname":"setConf","confKey":"showConf","confValue":"Ctrl+Shift+F9"})"),
                 QStringLiteral("success:\u0001"));
        QCOMPARE(pageCount(session->debuggingPort()), 1);

        focusCompositor();
        xdotool(qEnvironmentVariable("DISPLAY"), {"key", "ctrl+shift+F9"});
        QTRY_COMPARE_WITH_TIMEOUT(pageCount(session->debuggingPort()), 2, 10000);
    }

    // Natively without X: the keys typed into the program's own window are recorded.
    void recordsItsOwnWindowNatively()
    {
        QVERIFY(startBus());
        QVERIFY(startCompositor(WaylandCompositor::Kind::KWinNested, false));
        QVERIFY(startProgram({{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ""}}));
        DevToolsClient& page = session->page();
        QVERIFY(page.click("#nav [data-view=macros]"));
        QVERIFY(page.click("#macro-new"));
        QVERIFY(page.click("#macro-record"));
        QVERIFY(page.waitFor("document.querySelector('#macro-recording')", 5000));
        focusCompositor();
        xdotool(qEnvironmentVariable("DISPLAY"), {"key", "a"});
        QVERIFY2(page.waitFor("document.querySelectorAll('#macro-steps li').length === 3", 10000),
                 qPrintable(page.lastError()));
        QVERIFY(page.evaluate("document.querySelector('#macro-steps').textContent").toString().contains("A"));
    }
};

ZQA_TEST_CLASS(TestWaylandWeston)
ZQA_TEST_CLASS(TestWaylandKWinXwayland)
ZQA_TEST_CLASS(TestWaylandKWinNative)
#include "testwaylandsession.moc"
