/*
 * Checks what a MacroRecorder hands to its step callback while keys are typed through
 * XTestKeyboard. init builds a fresh recorder whose callback appends each step to steps. It also
 * installs a witness KeyboardHook whose keyEvent signal a QSignalSpy records, and cleanup drops
 * all three. Each test types keys and waits on the witness's count or the number of steps. It then
 * compares the steps through shapeOfSteps, which masks delay values so timing never decides a
 * result. Only releaseAsFirstEvent presses a key before startRecord.
 */
#include "bridge/macrorecorder.h"
#include "platform/keyboardhook.h"
#include "scopeddisplay.h"
#include "xtestkeyboard.h"
#include "zqa_test.h"

#include <QThread>
#include <QtTest>

using platform::KeyboardHook;

// Recording under the test's Xvfb with keys typed through XTEST. A second hook, the witness,
// shows when typed keys have passed the server, so a missing step is seen as missing.
class TestMacroRecordingLive : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void recordsTypedKeys_data();
    void recordsTypedKeys();
    void heldKeyGivesOnePress();
    void releaseAsFirstEvent();
    void stopEndsTheStream();
    void failedStartEndsTheRunningRecording();

private:
    // Steps as "kind,value,code,extended" with every delay value replaced by "d", joined by
    // " | "; fails the test when a delay is not a count of milliseconds.
    QString shapeOfSteps();
    // Counts the witnessed events whose action is Pressed, so a held key adds one for every press
    // event it produces.
    int witnessPresses() const;

    XTestKeyboard keyboard;
    // Every step the recorder has handed over, in order; init empties it before each test.
    QList<QVariantList> steps;
    std::unique_ptr<MacroRecorder> recorder;
    std::unique_ptr<KeyboardHook> witness;
    // Holds one entry per keyEvent of the witness, so its size is the number of key events that
    // have reached that hook.
    std::unique_ptr<QSignalSpy> witnessed;
};

void TestMacroRecordingLive::init()
{
    QVERIFY(keyboard.isOpen());
    steps.clear();
    // The callback only appends, so steps keeps the recorder's order and count exactly.
    recorder = std::make_unique<MacroRecorder>([this](const QVariantList& step) { steps << step; });
    witness = std::make_unique<KeyboardHook>();
    // The spy is connected before the hook is installed, so no event after installation goes
    // uncounted.
    witnessed = std::make_unique<QSignalSpy>(witness.get(), &KeyboardHook::keyEvent);
    QVERIFY(witness->install());
}

void TestMacroRecordingLive::cleanup()
{
    witnessed.reset();
    witness.reset();
    recorder.reset();
}

QString TestMacroRecordingLive::shapeOfSteps()
{
    QStringList shapes;
    for (const QVariantList& step : steps) {
        QStringList texts;
        for (const QVariant& text : step)
            texts << text.toString();
        // Kind 2 is a delay step whose value changes from run to run, so only its form is checked:
        // "2,57,0,0" becomes "2,d,0,0", and a negative or non-numeric value fails the test.
        if (texts.value(0) == QLatin1String("2")) {
            bool isNumber = false;
            const int delay = texts.value(1).toInt(&isNumber);
            if (!isNumber || delay < 0)
                QTest::qFail(qPrintable("bad delay " + texts.value(1)), __FILE__, __LINE__);
            texts[1] = QStringLiteral("d");
        }
        shapes << texts.join(',');
    }
    return shapes.join(QStringLiteral(" | "));
}

int TestMacroRecordingLive::witnessPresses() const
{
    int presses = 0;
    // Each spy entry is the signal's argument list, and the event is its first item; the
    // comparison adds 1 for a press and 0 otherwise.
    for (const QList<QVariant>& arguments : *witnessed)
        presses += arguments.at(0).value<platform::KeyboardHookEvent>().action
                   == platform::KeyboardHookEvent::Pressed;
    return presses;
}

void TestMacroRecordingLive::recordsTypedKeys_data()
{
    QTest::addColumn<QList<unsigned>>("keys");
    QTest::addColumn<QString>("expected");

    // A tap yields a press step (value 1), a delay and a release step (value 0), with a delay
    // between taps as well, so two keys make seven steps; A carries code 30 and B code 48.
    QTest::newRow("a b") << QList<unsigned>{XTestKeyboard::A, XTestKeyboard::B}
                         << "0,1,30,0 | 2,d,0,0 | 0,0,30,0 | 2,d,0,0 | 0,1,48,0 | 2,d,0,0 | 0,0,48,0";
    // Return and keypad Enter both carry code 28 and differ only in the last field, which is 1 for
    // the keypad key.
    QTest::newRow("Enter, keypad Enter")
        << QList<unsigned>{XTestKeyboard::Return, XTestKeyboard::KeypadEnter}
        << "0,1,28,0 | 2,d,0,0 | 0,0,28,0 | 2,d,0,0 | 0,1,28,1 | 2,d,0,0 | 0,0,28,1";
}

void TestMacroRecordingLive::recordsTypedKeys()
{
    QFETCH(QList<unsigned>, keys);
    QFETCH(QString, expected);
    recorder->startRecord();
    QVERIFY(recorder->isRecording());

    for (unsigned key : keys)
        keyboard.tap(key);

    // Waits until there are as many steps as the expected text has parts: six separators mean
    // seven steps.
    QTRY_COMPARE(steps.size(), expected.count('|') + 1);
    QCOMPARE(shapeOfSteps(), expected);
}

void TestMacroRecordingLive::heldKeyGivesOnePress()
{
    recorder->startRecord();

    keyboard.press(XTestKeyboard::A);
    // At least three witnessed presses within 10 s show that the held key produced repeated press
    // events before it is let go.
    QTRY_VERIFY_WITH_TIMEOUT(witnessPresses() >= 3, 10000);
    keyboard.release(XTestKeyboard::A);

    // The release is the only non-press event, so this holds once the release has passed the
    // witness and, with it, the recorder's hook.
    QTRY_COMPARE(witnessed->count(), witnessPresses() + 1);
    // However many presses the held key produced, only the first is recorded: press, delay,
    // release.
    QTRY_COMPARE(steps.size(), 3);
    QCOMPARE(shapeOfSteps(), QStringLiteral("0,1,30,0 | 2,d,0,0 | 0,0,30,0"));
}

void TestMacroRecordingLive::releaseAsFirstEvent()
{
    // Return goes down before recording starts, so the first event the recorder sees is its
    // release, which it records after a leading delay step.
    keyboard.press(XTestKeyboard::Return);
    recorder->startRecord();

    keyboard.release(XTestKeyboard::Return);
    keyboard.tap(XTestKeyboard::A);

    QTRY_COMPARE(steps.size(), 5);
    QCOMPARE(shapeOfSteps(), QStringLiteral("2,d,0,0 | 0,0,28,0 | 0,1,30,0 | 2,d,0,0 | 0,0,30,0"));
}

void TestMacroRecordingLive::stopEndsTheStream()
{
    recorder->startRecord();
    keyboard.tap(XTestKeyboard::A);
    // Press, delay and release of A.
    QTRY_COMPARE(steps.size(), 3);

    // B is typed before the stop but not yet handed to the recorder when it stops.
    keyboard.tap(XTestKeyboard::B);
    // Sleeping blocks this thread's event loop, so B passes the server while nothing is handled
    // here, and stopRecord runs before B's events are.
    QThread::msleep(300);
    QCOMPARE(recorder->stopRecord(), QStringLiteral("stopRecord success"));
    keyboard.tap(XTestKeyboard::C);

    // Six witnessed events are the press and release of A, B and C; the steps still hold only A's
    // three.
    QTRY_COMPARE(witnessed->count(), 6);
    QCOMPARE(steps.size(), 3);
}

void TestMacroRecordingLive::failedStartEndsTheRunningRecording()
{
    recorder->startRecord();
    QVERIFY(recorder->isRecording());
    {
        // While noDisplay exists, a second start is asked for. It answers with the success text,
        // yet afterwards the recorder is no longer recording.
        ScopedDisplay noDisplay{QString()};
        QCOMPARE(recorder->startRecord(), QStringLiteral("startRecord success!"));
    }
    QVERIFY(!recorder->isRecording());

    keyboard.tap(XTestKeyboard::A);

    // The tap reaches the witness as two events but adds no step.
    QTRY_COMPARE(witnessed->count(), 2);
    QCOMPARE(steps.size(), 0);
}

ZQA_TEST_CLASS(TestMacroRecordingLive)
#include "testmacrorecordinglive.moc"
