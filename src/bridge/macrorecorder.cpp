#include "bridge/macrorecorder.h"

#include "log/cef_log.h"
#include "platform/keyboardhook.h"

#include <QThread>
#include <QTime>

namespace {

const QString kStartAnswer = QStringLiteral("startRecord success!");
const QString kStopAnswer = QStringLiteral("stopRecord success");

const QString kKeyStep = QStringLiteral("0");
const QString kDelayStep = QStringLiteral("2");
const QString kPressed = QStringLiteral("1");
const QString kReleased = QStringLiteral("0");
const QString kExtended = QStringLiteral("1");
const QString kNotExtended = QStringLiteral("0");
const QString kNoCode = QStringLiteral("0");

constexpr int kMillisecondsPerDay = 24 * 60 * 60 * 1000;

int millisecondsSinceMidnight()
{
    const QTime now = QTime::currentTime();
    return now.isValid() ? now.msecsSinceStartOfDay() : 0;
}

} // namespace

MacroRecorder::MacroRecorder(StepSink stepSink, QObject* parent)
    : QObject(parent),
      hook(new platform::KeyboardHook(this)),
      sink(std::move(stepSink)),
      clock(&millisecondsSinceMidnight)
{
    connect(hook, &platform::KeyboardHook::keyEvent, this, &MacroRecorder::keyboardHookProc);
}

MacroRecorder::~MacroRecorder() = default;

QString MacroRecorder::startRecord()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (installed) {
        hook->remove();
        installed = false;
    }
    startFailure_.clear();
    if (!hook->install()) {
        CEF_LOG_INFO(QStringLiteral("startRecord: no keyboard hook, nothing is recorded: %1")
                         .arg(hook->errorString()));
        startFailure_ = QStringLiteral("keys cannot be observed: %1").arg(hook->errorString());
        return kStartAnswer;
    }
    firstStep = true;
    lastTime = clock();
    installed = true;
    return kStartAnswer;
}

QString MacroRecorder::stopRecord()
{
    Q_ASSERT(QThread::currentThread() == thread());
    hook->remove();
    return kStopAnswer;
}

bool MacroRecorder::isRecording() const
{
    return hook->isInstalled();
}

void MacroRecorder::setClock(Clock newClock)
{
    clock = std::move(newClock);
}

void MacroRecorder::keyboardHookProc(const platform::KeyboardHookEvent& event)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (event.action == platform::KeyboardHookEvent::Pressed)
        recordPress(event);
    else
        recordRelease(event);
}

void MacroRecorder::recordPress(const platform::KeyboardHookEvent& event)
{
    const auto held = pressed.constFind(event.scanCode);
    if (held != pressed.cend() && held.value() == event.extended)
        return;  // auto-repeat
    const int now = clock();
    if (firstStep)
        firstStep = false;
    else
        emitDelayStep(now);
    lastTime = now;
    emitKeyStep(kPressed, event);
    pressed.insert(event.scanCode, event.extended);
}

void MacroRecorder::recordRelease(const platform::KeyboardHookEvent& event)
{
    const int now = clock();
    emitDelayStep(now);
    lastTime = now;
    emitKeyStep(kReleased, event);
    pressed.remove(event.scanCode);
}

void MacroRecorder::emitDelayStep(int now)
{
    int delay = now - lastTime;
    // The clock restarts at midnight; a step that crosses it is still the time between the two.
    if (delay < 0)
        delay += kMillisecondsPerDay;
    sink({kDelayStep, QString::number(delay), kNoCode, kNotExtended});
}

void MacroRecorder::emitKeyStep(const QString& value, const platform::KeyboardHookEvent& event)
{
    const QString& extended = event.extended ? kExtended : kNotExtended;
    sink({kKeyStep, value, QString::number(event.scanCode), extended});
}
