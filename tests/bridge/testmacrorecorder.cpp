/*
 * Drives MacroRecorder with scripted key events and a clock the test sets, then checks the steps
 * it reports and what start and stop answer with and without an X display that offers RECORD. run
 * turns each scenario action into a start, a stop, or a KeyboardHookEvent for keyboardHookProc,
 * and it updates now, which the recorder's clock lambda reads. The recorder's step callback
 * collects each step as strings, and joined flattens them for one comparison. answers checks the
 * recorder's own calls, while pageAnswers sends the same requests through a BridgeDispatcher and
 * checks what a RecordingCallback hears.
 */
#include "bridge/bridgedispatcher.h"
#include "bridge/macrocommands.h"
#include "bridge/macrorecorder.h"
#include "recordingcallback.h"
#include "scopeddisplay.h"
#include "xserverprocess.h"
#include "zqa_test.h"

#include <QtTest>

using platform::KeyboardHookEvent;

namespace {

// Steps as "kind,value,code,extended", joined by " | ".
QString joined(const QList<QStringList>& steps)
{
    // Joining each step's fields with commas and the steps with " | " lets a whole recording
    // compare as one string.
    QStringList texts;
    for (const QStringList& step : steps)
        texts << step.join(',');
    return texts.join(QStringLiteral(" | "));
}

} // namespace

// The recording rules, with key events handed straight to the hook procedure and a clock of
// the test's own. A scenario is a list of actions:
//   "start@T"  startRecord at T milliseconds since midnight     "stop"  stopRecord
//   "+1E@T"    press of scan code 0x1E at T; "+1Ce@T" the extended 0x1C; "-1E@T" a release
class TestMacroRecorder : public QObject {
    Q_OBJECT
private slots:
    void recordsSteps_data();
    void recordsSteps();
    void answers_data();
    void answers();
    void pageAnswers_data();
    void pageAnswers();

private:
    void run(MacroRecorder& recorder, const QString& action);

    // Milliseconds since midnight, returned by the recorder's clock. An action without "@" keeps
    // the previous time.
    int now = 0;
};

void TestMacroRecorder::run(MacroRecorder& recorder, const QString& action)
{
    const QStringList parts = action.split('@');
    if (parts.size() > 1)
        now = parts.at(1).toInt();
    const QString what = parts.at(0);
    if (what == QLatin1String("start")) {
        QCOMPARE(recorder.startRecord(), QStringLiteral("startRecord success!"));
        QVERIFY(recorder.isRecording());
        return;
    }
    if (what == QLatin1String("stop")) {
        QCOMPARE(recorder.stopRecord(), QStringLiteral("stopRecord success"));
        return;
    }
    KeyboardHookEvent event;
    // Anything that is neither start nor stop and does not begin with '+' counts as a release.
    event.action = what.startsWith('+') ? KeyboardHookEvent::Pressed : KeyboardHookEvent::Released;
    event.extended = what.endsWith('e');
    bool isNumber = false;
    // Subtracting the bool drops the trailing 'e' along with the sign, so "+1Ce" parses "1C" as
    // hex 0x1C = 28 with extended set.
    event.scanCode = what.mid(1, what.size() - 1 - event.extended).toUInt(&isNumber, 16);
    QVERIFY2(isNumber, qPrintable(action));
    recorder.keyboardHookProc(event);
}

void TestMacroRecorder::recordsSteps_data()
{
    QTest::addColumn<QStringList>("scenario");
    QTest::addColumn<QString>("expected");

    // A step is kind,value,code,extended. Kind 0 is a key, with value 1 for a press and 0 for a
    // release. Kind 2 is a delay of value milliseconds. Scan code 0x1E appears as 30.
    QTest::newRow("first press has no delay before it")
        << QStringList{"start@1000", "+1E@1500"} << "0,1,30,0";
    QTest::newRow("delay before every later press and every release")
        << QStringList{"start@0", "+1E@100", "-1E@150", "+30@400", "-30@420"}
        << "0,1,30,0 | 2,50,0,0 | 0,0,30,0 | 2,250,0,0 | 0,1,48,0 | 2,20,0,0 | 0,0,48,0";
    QTest::newRow("overlapping keys")
        << QStringList{"start@0", "+2A@10", "+1E@30", "-1E@60", "-2A@70"}
        << "0,1,42,0 | 2,20,0,0 | 0,1,30,0 | 2,30,0,0 | 0,0,30,0 | 2,10,0,0 | 0,0,42,0";
    // Repeated presses without a release are dropped, but the delay still runs from the first
    // press: 100 - 10 = 90.
    QTest::newRow("auto-repeat gives one press")
        << QStringList{"start@0", "+1E@10", "+1E@40", "+1E@70", "-1E@100"}
        << "0,1,30,0 | 2,90,0,0 | 0,0,30,0";
    // A release that comes first is delayed from the start, 1200 - 1000 = 200. The first press of
    // a recording then gets no delay.
    QTest::newRow("release first: delay from the start, next press without one")
        << QStringList{"start@1000", "-1C@1200", "+1E@1300"}
        << "2,200,0,0 | 0,0,28,0 | 0,1,30,0";
    QTest::newRow("extended flag makes another key")
        << QStringList{"start@0", "+1C@10", "+1Ce@20", "-1Ce@30", "-1C@40"}
        << "0,1,28,0 | 2,10,0,0 | 0,1,28,1 | 2,10,0,0 | 0,0,28,1 | 2,10,0,0 | 0,0,28,0";
    // The clock wraps at 86400000. The delay is 86400000 - 86399500 + 300 = 800.
    QTest::newRow("delay across midnight")
        << QStringList{"start@86399000", "+1E@86399500", "-1E@300"}
        << "0,1,30,0 | 2,800,0,0 | 0,0,30,0";
    // The press at 150 repeats a key still held from the first recording, so only the release is
    // new. Its delay of 100 counts from start@100.
    QTest::newRow("key held at stop stays held in the next recording")
        << QStringList{"start@0", "+1E@10", "stop", "start@100", "+1E@150", "-1E@200"}
        << "0,1,30,0 | 2,100,0,0 | 0,0,30,0";
    QTest::newRow("second start restarts first step and timing")
        << QStringList{"start@0", "+1E@10", "-1E@20", "start@500", "-30@600", "+1E@700"}
        << "0,1,30,0 | 2,10,0,0 | 0,0,30,0 | 2,100,0,0 | 0,0,48,0 | 0,1,30,0";
}

void TestMacroRecorder::recordsSteps()
{
    QFETCH(QStringList, scenario);
    QFETCH(QString, expected);
    QList<QStringList> steps;
    MacroRecorder recorder([&](const QVariantList& step) {
        QStringList texts;
        for (const QVariant& text : step) {
            // Every field the recorder reports must be a QString.
            QCOMPARE(text.userType(), int(QMetaType::QString));
            texts << text.toString();
        }
        steps << texts;
    });
    recorder.setClock([this] { return now; });

    for (const QString& action : scenario) {
        run(recorder, action);
        // A QVERIFY inside run returns only from run, so the scenario is stopped here at the first
        // failure.
        if (QTest::currentTestFailed())
            return;
    }

    QCOMPARE(joined(steps), expected);
}

void TestMacroRecorder::answers_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<bool>("startServerWithoutRecord");
    QTest::addColumn<bool>("recording");

    // The first row uses the environment's display and expects it to offer RECORD. The second row
    // has no display. The third starts a server with RECORD disabled.
    QTest::newRow("display with RECORD") << QString::fromLocal8Bit(qgetenv("DISPLAY")) << false
                                         << true;
    QTest::newRow("no display") << QString() << false << false;
    QTest::newRow("display without RECORD") << QString() << true << false;
}

void TestMacroRecorder::answers()
{
    QFETCH(QString, display);
    QFETCH(bool, startServerWithoutRecord);
    QFETCH(bool, recording);
    std::unique_ptr<XServerProcess> server;
    if (startServerWithoutRecord) {
        server = std::make_unique<XServerProcess>(QStringList{"-extension", "RECORD"});
        QVERIFY(!server->displayName().isEmpty());
        display = server->displayName();
    }
    ScopedDisplay scopedDisplay(display);
    MacroRecorder recorder([](const QVariantList&) {});

    // startRecord answers success even when no key can be seen. Only isRecording tells the rows
    // apart.
    QCOMPARE(recorder.startRecord(), QStringLiteral("startRecord success!"));
    QCOMPARE(recorder.isRecording(), recording);
    QCOMPARE(recorder.stopRecord(), QStringLiteral("stopRecord success"));
    QVERIFY(!recorder.isRecording());
    // A second stop in a row still answers success.
    QCOMPARE(recorder.stopRecord(), QStringLiteral("stopRecord success"));
}


// What the page hears: a recording that cannot see a key is a failure with the reason, never a
// success that leaves the page showing "Recording".
void TestMacroRecorder::pageAnswers_data()
{
    // The page sees the same three rows as the recorder's own answers.
    answers_data();
}

void TestMacroRecorder::pageAnswers()
{
    QFETCH(QString, display);
    QFETCH(bool, startServerWithoutRecord);
    QFETCH(bool, recording);
    std::unique_ptr<XServerProcess> server;
    if (startServerWithoutRecord) {
        server = std::make_unique<XServerProcess>(QStringList{"-extension", "RECORD"});
        QVERIFY(!server->displayName().isEmpty());
        display = server->displayName();
    }
    ScopedDisplay scopedDisplay(display);
    MacroRecorder recorder([](const QVariantList&) {});
    BridgeDispatcher dispatcher;
    registerMacroCommands(dispatcher, recorder);
    CefRefPtr<RecordingCallback> callback(new RecordingCallback);
    dispatcher.handleRequest(QStringLiteral("{\"funcname\":\"startRecord\"}"), callback.get());
    QCOMPARE(callback->answers(), 1);
    // Through the dispatcher, a start that cannot observe keys must reach the page as one failure
    // with code 0 and the reason, not as a success.
    if (recording) {
        QCOMPARE(callback->successes, QStringList{QStringLiteral("startRecord success!")});
    } else {
        QCOMPARE(callback->failures.size(), 1);
        QCOMPARE(callback->failures.at(0).first, 0);
        QVERIFY2(callback->failures.at(0).second.startsWith(QStringLiteral("keys cannot be observed: ")),
                 qPrintable(callback->failures.at(0).second));
    }
    dispatcher.handleRequest(QStringLiteral("{\"funcname\":\"stopRecord\"}"), callback.get());
    // Stop answers success whether or not recording started.
    QCOMPARE(callback->successes.last(), QStringLiteral("stopRecord success"));
}

ZQA_TEST_CLASS(TestMacroRecorder)
#include "testmacrorecorder.moc"
