#include "platform/keyboardhook.h"
#include "scopeddisplay.h"
#include "xserverprocess.h"
#include "xtestkeyboard.h"
#include "zqa_test.h"

#include <QProcess>
#include <QThread>
#include <QtTest>

using platform::KeyboardHook;
using platform::KeyboardHookEvent;

namespace {

// "+1E" for a press of scan code 0x1E, "-1Ce" for a release of an extended 0x1C.
QString describe(const KeyboardHookEvent& event)
{
    const QChar action = event.action == KeyboardHookEvent::Pressed ? '+' : '-';
    return action + QString::number(event.scanCode, 16).toUpper()
           + (event.extended ? QStringLiteral("e") : QString());
}

QStringList described(const QSignalSpy& spy)
{
    QStringList events;
    for (const QList<QVariant>& arguments : spy)
        events << describe(arguments.at(0).value<KeyboardHookEvent>());
    return events;
}

int countPresses(const QSignalSpy& spy)
{
    int presses = 0;
    for (const QList<QVariant>& arguments : spy)
        presses += arguments.at(0).value<KeyboardHookEvent>().action == KeyboardHookEvent::Pressed;
    return presses;
}

} // namespace

// The hook under the test's Xvfb, with keys typed through XTEST.
class TestKeyboardHook : public QObject {
    Q_OBJECT
private slots:
    void init();
    void reportsKeysInOrder_data();
    void reportsKeysInOrder();
    void autoRepeatGivesPressesWithoutReleases();
    void removeEndsTheStreamAndDropsEventsOnTheirWay();
    void worksAgainAfterRemove();
    void installFailsCleanly_data();
    void installFailsCleanly();
    void keysStillReachTheFocusedProgram();

private:
    XTestKeyboard keyboard;
};

void TestKeyboardHook::init()
{
    QVERIFY(keyboard.isOpen());
}

void TestKeyboardHook::reportsKeysInOrder_data()
{
    QTest::addColumn<QList<unsigned>>("keys");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("letters") << QList<unsigned>{XTestKeyboard::A, XTestKeyboard::B}
                             << QStringList{"+1E", "-1E", "+30", "-30"};
    QTest::newRow("Enter, keypad Enter")
        << QList<unsigned>{XTestKeyboard::Return, XTestKeyboard::KeypadEnter}
        << QStringList{"+1C", "-1C", "+1Ce", "-1Ce"};
    QTest::newRow("right Ctrl, Up")
        << QList<unsigned>{XTestKeyboard::RightControl, XTestKeyboard::Up}
        << QStringList{"+1De", "-1De", "+48e", "-48e"};
}

void TestKeyboardHook::reportsKeysInOrder()
{
    QFETCH(QList<unsigned>, keys);
    QFETCH(QStringList, expected);
    KeyboardHook hook;
    QSignalSpy events(&hook, &KeyboardHook::keyEvent);

    QVERIFY2(hook.install(), qPrintable(hook.errorString()));
    QVERIFY(hook.isInstalled());
    for (unsigned key : keys)
        keyboard.tap(key);

    QTRY_COMPARE(events.count(), expected.size());
    QCOMPARE(described(events), expected);
}

void TestKeyboardHook::autoRepeatGivesPressesWithoutReleases()
{
    KeyboardHook hook;
    QSignalSpy events(&hook, &KeyboardHook::keyEvent);
    QVERIFY(hook.install());

    keyboard.press(XTestKeyboard::A);
    QTRY_VERIFY_WITH_TIMEOUT(countPresses(events) >= 3, 10000);
    keyboard.release(XTestKeyboard::A);

    QTRY_COMPARE(described(events).last(), QStringLiteral("-1E"));
    QCOMPARE(countPresses(events), events.count() - 1);
}

void TestKeyboardHook::removeEndsTheStreamAndDropsEventsOnTheirWay()
{
    KeyboardHook removed;
    KeyboardHook witness;
    QSignalSpy removedEvents(&removed, &KeyboardHook::keyEvent);
    QSignalSpy witnessEvents(&witness, &KeyboardHook::keyEvent);
    QVERIFY(removed.install());
    QVERIFY(witness.install());
    keyboard.tap(XTestKeyboard::A);
    QTRY_COMPARE(witnessEvents.count(), 2);
    QTRY_COMPARE(removedEvents.count(), 2);

    // Give the observer time to queue the events of B for this thread, then remove the hook
    // before this thread has seen them.
    keyboard.tap(XTestKeyboard::B);
    QThread::msleep(300);
    removed.remove();
    keyboard.tap(XTestKeyboard::C);

    QTRY_COMPARE(witnessEvents.count(), 6);
    QCOMPARE(removedEvents.count(), 2);
    QVERIFY(!removed.isInstalled());
    removed.remove();
}

void TestKeyboardHook::worksAgainAfterRemove()
{
    KeyboardHook hook;
    QSignalSpy events(&hook, &KeyboardHook::keyEvent);
    QVERIFY(hook.install());
    hook.remove();
    QVERIFY(hook.install());
    QVERIFY(hook.install());

    keyboard.tap(XTestKeyboard::A);

    QTRY_COMPARE(events.count(), 2);
    QCOMPARE(described(events), (QStringList{"+1E", "-1E"}));
}

void TestKeyboardHook::installFailsCleanly_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<bool>("startServerWithoutRecord");
    QTest::addColumn<QString>("reason");

    QTest::newRow("no DISPLAY") << QString() << false << "cannot open X display";
    QTest::newRow("display not running") << ":4999" << false << "cannot open X display";
    QTest::newRow("display without RECORD") << QString() << true << "no RECORD extension";
}

void TestKeyboardHook::installFailsCleanly()
{
    QFETCH(QString, display);
    QFETCH(bool, startServerWithoutRecord);
    QFETCH(QString, reason);
    std::unique_ptr<XServerProcess> server;
    if (startServerWithoutRecord) {
        server = std::make_unique<XServerProcess>(QStringList{"-extension", "RECORD"});
        QVERIFY(!server->displayName().isEmpty());
        display = server->displayName();
    }
    KeyboardHook hook;
    ScopedDisplay scopedDisplay(display);

    QVERIFY(!hook.install());

    QVERIFY2(hook.errorString().contains(reason), qPrintable(hook.errorString()));
    QVERIFY(!hook.isInstalled());
    hook.remove();
}

void TestKeyboardHook::keysStillReachTheFocusedProgram()
{
    KeyboardHook hook;
    QSignalSpy events(&hook, &KeyboardHook::keyEvent);
    QVERIFY(hook.install());
    QProcess target;
    QByteArray output;
    connect(&target, &QProcess::readyReadStandardOutput,
            [&] { output += target.readAllStandardOutput(); });
    target.start(QStringLiteral(ZQA_KEYTARGET_PATH), QStringList{});
    QVERIFY(target.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(output.contains("ready\n"), 15000);

    keyboard.tap(XTestKeyboard::A);
    keyboard.tap(XTestKeyboard::B);
    keyboard.tap(XTestKeyboard::C);

    QTRY_VERIFY(output.contains("text: abc\n"));
    QTRY_COMPARE(events.count(), 6);
    target.kill();
    target.waitForFinished();
}

ZQA_TEST_CLASS(TestKeyboardHook)
#include "testkeyboardhook.moc"
