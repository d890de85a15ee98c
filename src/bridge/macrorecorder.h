#pragma once
#include "platform/keyboardhookevent.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>

namespace platform {
class KeyboardHook;
}

// Macro recording for the page: while recording, every key press and release of the whole
// session becomes a "macroItem" step of four texts (kind, value, code, extended):
//   key step   "0", "1" pressed / "0" released, scan code, "1" extended / "0"
//   delay step "2", milliseconds since the previous step, "0", "0"
// The first press of a recording has no delay step before it; every later press and every
// release has one. Auto-repeat is dropped: a press of a key already held gives no step. Held
// keys are remembered across recordings, until their release is seen.
//
// Lives on the GUI thread; steps are handed to the sink there, in key order.
class MacroRecorder : public QObject {
    Q_OBJECT
public:
    // Receives each step as four QString values.
    using StepSink = std::function<void(const QVariantList& step)>;
    // Milliseconds since midnight.
    using Clock = std::function<int()>;

    explicit MacroRecorder(StepSink sink, QObject* parent = nullptr);
    ~MacroRecorder() override;

    // Starts a recording, replacing a running one, and returns the answer for the page. The
    // answer is the same when no keyboard hook can be installed; no steps arrive then.
    QString startRecord();
    // Ends the recording and returns the answer for the page; harmless when not recording.
    QString stopRecord();

    // True while a keyboard hook is installed and steps can arrive.
    bool isRecording() const;
    // Why the last startRecord() could not record; empty when it could.
    QString startFailure() const { return startFailure_; }

    // Replaces the clock (QTime::currentTime by default).
    void setClock(Clock clock);

public slots:
    // One key event of the hook.
    void keyboardHookProc(const platform::KeyboardHookEvent& event);

private:
    void recordPress(const platform::KeyboardHookEvent& event);
    void recordRelease(const platform::KeyboardHookEvent& event);
    void emitDelayStep(int now);
    void emitKeyStep(const QString& value, const platform::KeyboardHookEvent& event);

    platform::KeyboardHook* hook;
    StepSink sink;
    Clock clock;
    bool installed = false;
    QString startFailure_;
    bool firstStep = false;
    int lastTime = 0;
    // Keys held down: scan code -> extended flag.
    QHash<quint32, bool> pressed;
};
