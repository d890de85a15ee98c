// The two system-wide shortcuts of the running program, with keys typed through XTEST: the
// "showConf" key opens the pop-up window and a second press deletes it; while the pop-up is
// the window activated last, the page's window commands move it and page queries are answered
// as the main window's are; a key another X client holds is reported as not registered.

#include "commandprogram.h"
#include "x11windows.h"
#include "xkeygrabber.h"
#include "xtestkeyboard.h"
#include "zqa_test.h"

#include <QProcess>
#include <QtTest>

namespace {

const QString kWindowTitle = QStringLiteral("ZQA300 gaming keyboard");
const char* const kClient = R"(showConf="Ctrl+Alt+M" testTool="Ctrl+Alt+C" language="en")";

// The pop-up: a viewable top-level window of the quick view's size.
x11windows::TopLevel popup()
{
    for (const x11windows::TopLevel& window : x11windows::all()) {
        if (window.viewable && window.geometry.size() == QSize(440, 620))
            return window;
    }
    return {};
}

QRect mainWindowGeometry()
{
    const QList<x11windows::TopLevel> windows = x11windows::withTitle(kWindowTitle);
    return windows.isEmpty() ? QRect() : windows.first().geometry;
}

} // namespace

class TestProgramShortcuts : public QObject {
    Q_OBJECT

private slots:
    void showConfTogglesThePopup()
    {
        CommandProgram program(QString::fromUtf8(kClient));
        QVERIFY(program.isReady());
        QVERIFY(program.start());
        QTRY_COMPARE_WITH_TIMEOUT(x11windows::viewableCount(kWindowTitle), 1, 15000);
        XTestKeyboard keyboard;
        QVERIFY(keyboard.isOpen());

        pressShowConf(keyboard);
        QTRY_VERIFY_WITH_TIMEOUT(popup().id != 0, 15000);
        const QRect popupBefore = popup().geometry;
        const QRect mainBefore = mainWindowGeometry();
        // Window commands act on the pop-up; queries are answered.
        program.send(QStringLiteral("moveWindow:30,20,440,620"));
        QTRY_COMPARE_WITH_TIMEOUT(popup().geometry.topLeft(), popupBefore.topLeft() + QPoint(30, 20), 10000);
        QCOMPARE(mainWindowGeometry(), mainBefore);
        const int whilePopup = program.send(R"({"funcname":"getConf"})");
        QTRY_VERIFY_WITH_TIMEOUT(program.answerOf(whilePopup).startsWith(QLatin1String("success:")), 5000);

        pressShowConf(keyboard);
        QTRY_COMPARE_WITH_TIMEOUT(popup().id, 0ul, 15000);
        // Back to the main window: it moves, and queries are answered again.
        program.send(QStringLiteral("moveWindow:10,10,1024,700"));
        QTRY_COMPARE_WITH_TIMEOUT(mainWindowGeometry().topLeft(), mainBefore.topLeft() + QPoint(10, 10), 10000);
        QVERIFY(program.ask(R"({"funcname":"getConf"})").startsWith(QLatin1String("success:")));

        // A third press makes a new pop-up.
        pressShowConf(keyboard);
        QTRY_VERIFY_WITH_TIMEOUT(popup().id != 0, 15000);
    }

    void keyHeldElsewhereIsNotRegistered()
    {
        XKeyGrabber other;
        QVERIFY(other.grab(XTestKeyboard::C, XKeyGrabber::Control | XKeyGrabber::Alt));
        CommandProgram program(QString::fromUtf8(kClient));
        QVERIFY(program.isReady());
        QVERIFY(program.start({QStringLiteral("-autostart")}));
        const QString conf = program.ask(R"({"funcname":"getConf"})");
        QVERIFY2(conf.contains(QLatin1String("\"testTool\":\"Ctrl+Alt+C,\\u0000\"")), qPrintable(conf));
        QVERIFY(conf.contains(QLatin1String("\"showConf\":\"Ctrl+Alt+M,\\u0001\"")));
        // Once the other client lets go, setting it again registers it.
        other.ungrab(XTestKeyboard::C, XKeyGrabber::Control | XKeyGrabber::Alt);
        QCOMPARE(program.ask(R"({"funcname":"setConf","confKey":"testTool","confValue":"Ctrl+Alt+C"})"),
                 QStringLiteral("success:") + QChar(1));
        QVERIFY(!other.grab(XTestKeyboard::C, XKeyGrabber::Control | XKeyGrabber::Alt));
    }

private:
    static void pressShowConf(XTestKeyboard& keyboard)
    {
        keyboard.tapWith({XTestKeyboard::LeftControl, XTestKeyboard::LeftAlt}, XTestKeyboard::M);
    }
};

ZQA_TEST_CLASS(TestProgramShortcuts)
#include "testprogramshortcuts.moc"
