// Keys typed into the program's own windows, the keyboard hook's source under Wayland: the key
// code of the physical key becomes the same scan code the system-wide hook reports, each key
// counts once (at its window), and auto-repeat is not a new press.

#include "zqa_test.h"

#include "platform/linux/windowkeysource_linux.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWindow>
#include <QtTest>

class TestWindowKeySource : public QObject {
    Q_OBJECT

private slots:
    void converted_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<bool>("reported");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<quint32>("scanCode");
        QTest::addColumn<bool>("extended");
        QTest::newRow("a pressed") << int(QEvent::KeyPress) << 38u << false << true << true << 0x1Eu << false;
        QTest::newRow("a released") << int(QEvent::KeyRelease) << 38u << false << true << false << 0x1Eu << false;
        QTest::newRow("keypad Enter") << int(QEvent::KeyPress) << 104u << false << true << true << 0x1Cu << true;
        QTest::newRow("Return") << int(QEvent::KeyPress) << 36u << false << true << true << 0x1Cu << false;
        QTest::newRow("repeat") << int(QEvent::KeyPress) << 38u << true << false << false << 0u << false;
        QTest::newRow("no key code") << int(QEvent::KeyPress) << 0u << false << false << false << 0u << false;
    }
    void converted()
    {
        QFETCH(int, type);
        QFETCH(quint32, keyCode);
        QFETCH(bool, autoRepeat);
        QFETCH(bool, reported);
        QFETCH(bool, pressed);
        QFETCH(quint32, scanCode);
        QFETCH(bool, extended);
        const QKeyEvent event(QEvent::Type(type), Qt::Key_A, Qt::NoModifier, keyCode, 0, 0,
                              QString(), autoRepeat);
        const auto hook = platform::WindowKeySource::hookEvent(event);
        QCOMPARE(bool(hook), reported);
        if (!hook)
            return;
        QCOMPARE(hook->action == platform::KeyboardHookEvent::Pressed, pressed);
        QCOMPARE(hook->scanCode, scanCode);
        QCOMPARE(hook->extended, extended);
    }

    // A key reaches the window, then its focused widget: one step, not two.
    void eachKeyOnce()
    {
        QLineEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QList<quint32> seen;
        {
            platform::WindowKeySource source(
                [&](const platform::KeyboardHookEvent& event) { seen.append(event.scanCode); });
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 38, 0, 0, QStringLiteral("a"));
            QCoreApplication::sendEvent(edit.windowHandle(), &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, 38, 0, 0, QStringLiteral("a"));
            QCoreApplication::sendEvent(edit.windowHandle(), &release);
        }
        QCOMPARE(seen, (QList<quint32>{0x1E, 0x1E}));
        QCOMPARE(edit.text(), QStringLiteral("a"));
        // Once the source is gone nothing more is reported.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, 56, 0, 0, QStringLiteral("b"));
        QCoreApplication::sendEvent(edit.windowHandle(), &press);
        QCOMPARE(seen.size(), 2);
    }
};

ZQA_TEST_CLASS(TestWindowKeySource)
#include "testwindowkeysource.moc"
