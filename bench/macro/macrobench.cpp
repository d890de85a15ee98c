// Measures macro recording on the display named by DISPLAY:
// - latency: from a key event sent through XTEST (including the round trip after it) to its key
//   step reaching the recorder's sink on the GUI thread, for 1000 keys (press and release each);
// - the same up to the page: the step reaching the function a real page registered;
// - the hook procedure alone: key events handed straight to MacroRecorder::keyboardHookProc.
#include "bridge/macrorecorder.h"
#include "pagelatency.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKeys = 1000;
constexpr int kWarmUpKeys = 20;
constexpr int kStepTimeoutMs = 2000;
constexpr int kDirectEvents = 200000;
// X key codes of the home row, a to l, so that no key repeats while held.
constexpr unsigned kFirstKeyCode = 38;
constexpr unsigned kKeyCodeCount = 9;

struct Figures {
    double medianUs;
    double p99Us;
};

Figures figuresOf(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double fraction) {
        return samples[std::min(samples.size() - 1, size_t(fraction * samples.size()))];
    };
    return {at(0.5), at(0.99)};
}

void printFigures(const char* what, const std::vector<double>& samples)
{
    const Figures figures = figuresOf(samples);
    std::printf("  %-9s %5zu events  median %8.1f us  p99 %8.1f us\n", what, samples.size(),
                figures.medianUs, figures.p99Us);
}

class LatencyRun {
public:
    explicit LatencyRun(Display* display) : display(display) {}

    // Sends one key event and waits for its step; the latency in microseconds, or -1.
    double measure(unsigned keyCode, bool press)
    {
        arrived = false;
        const Clock::time_point sent = Clock::now();
        XTestFakeKeyEvent(display, keyCode, press, CurrentTime);
        // Xvfb handles fake input at its next request; the round trip is that request.
        XSync(display, False);
        QTimer::singleShot(kStepTimeoutMs, &loop, &QEventLoop::quit);
        if (!arrived)
            loop.exec();
        if (!arrived)
            return -1;
        return std::chrono::duration<double, std::micro>(arrivedAt - sent).count();
    }

    void onStep(const QVariantList& step)
    {
        if (step.value(0).toString() != QLatin1String("0"))
            return;  // delay steps come just before their key step
        arrivedAt = Clock::now();
        arrived = true;
        loop.quit();
    }

private:
    Display* display;
    QEventLoop loop;
    bool arrived = false;
    Clock::time_point arrivedAt;
};

bool measureLatency(Display* display)
{
    LatencyRun run(display);
    MacroRecorder recorder([&run](const QVariantList& step) { run.onStep(step); });
    recorder.startRecord();
    if (!recorder.isRecording()) {
        std::fprintf(stderr, "bench_macro: the keyboard hook could not be installed\n");
        return false;
    }
    std::vector<double> presses;
    std::vector<double> releases;
    for (int key = 0; key < kWarmUpKeys + kKeys; ++key) {
        const unsigned keyCode = kFirstKeyCode + key % kKeyCodeCount;
        const double pressUs = run.measure(keyCode, true);
        const double releaseUs = run.measure(keyCode, false);
        if (pressUs < 0 || releaseUs < 0) {
            std::fprintf(stderr, "bench_macro: no step within %d ms\n", kStepTimeoutMs);
            return false;
        }
        if (key < kWarmUpKeys)
            continue;
        presses.push_back(pressUs);
        releases.push_back(releaseUs);
    }
    recorder.stopRecord();
    std::vector<double> all = presses;
    all.insert(all.end(), releases.begin(), releases.end());
    std::printf("XTEST key event -> step at the sink on the GUI thread (%d keys):\n", kKeys);
    printFigures("press", presses);
    printFigures("release", releases);
    printFigures("all", all);
    return true;
}

void measureHookProcedure()
{
    int steps = 0;
    MacroRecorder recorder([&steps](const QVariantList&) { ++steps; });
    platform::KeyboardHookEvent event;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kDirectEvents; ++i) {
        event.scanCode = 0x10 + (i / 2) % 26;
        event.action = i % 2 ? platform::KeyboardHookEvent::Released
                             : platform::KeyboardHookEvent::Pressed;
        recorder.keyboardHookProc(event);
    }
    const double totalNs = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    std::printf("hook procedure alone: %.0f ns per key event (mean over %d events, %d steps)\n",
                totalNs / kDirectEvents, kDirectEvents, steps);
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    Display* display = XOpenDisplay(nullptr);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!display || !XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        std::fprintf(stderr, "bench_macro: needs an X display with XTEST (DISPLAY)\n");
        return 1;
    }
    const bool measured = measureLatency(display) && measurePageLatency(display, kKeys);
    measureHookProcedure();
    XCloseDisplay(display);
    return measured ? 0 : 1;
}
