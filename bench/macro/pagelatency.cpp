/*
 * Measures how long a recorded key step takes from its XTEST event to the function a real page
 * registered. A page written into a temporary view folder is loaded in a view that answers every
 * page query with success. Once the page reports ready, a recorder forwards each step to the
 * handler's macroItem. After all keys are sent, the page's arrival times are read back and paired
 * in order with the send times.
 */
#include "pagelatency.h"

#include "bridge/macrorecorder.h"
#include "browser/clienthandler.h"
#include "browser/velkwebview.h"
#include "cef/cef_app.h"
#include "cef/cef_browser_impl.h"

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#undef Success // X11 names a macro like the answer callback's method

namespace {

// The page notes when each key step arrived, on the same wall clock as this process.
const char* const kPage = R"(<!DOCTYPE html><html><body><script>
window.arrivals = [];
window.ready = false;
setMessageCallback('macroItem', function (step) {
  if (step[0] === '0') arrivals.push(performance.timeOrigin + performance.now());
  return true;
});
cefQuery({request: 'ready', onSuccess: function () { ready = true; }});
</script></body></html>)";

// Wall-clock milliseconds since the epoch, the same clock that performance.timeOrigin plus
// performance.now() counts on in the page, so send and arrival times subtract directly.
double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

// Runs the script in the view's page and blocks in a nested loop until the result arrives or 2 s
// pass. On time-out the result stays an invalid QVariant, which reads as false or as an empty
// list.
QVariant evaluate(CefRefPtr<CefBrowser> browser, const QString& script)
{
    QVariant result;
    QEventLoop loop;
    browser->GetHost()->GetView()->page()->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        loop.quit();
    });
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    return result;
}

bool waitFor(CefRefPtr<CefBrowser> browser, const QString& script, int timeoutMs)
{
    // Only the 50 ms pauses are counted, so slow evaluations can stretch the real wait past
    // timeoutMs; 15000 allows 300 tries.
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (evaluate(browser, script).toBool())
            return true;
        QEventLoop pause;
        QTimer::singleShot(50, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return false;
}

void pumpEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

bool measurePageLatency(Display* display, int keys)
{
    CefEnsureContextInitialized();
    ClientHandler::setInstance(new ClientHandler);
    QTemporaryDir viewDir;
    ClientHandler::instance()->setViewFolder(viewDir.path());
    QFile page(viewDir.filePath("index.html"));
    page.open(QIODevice::WriteOnly);
    page.write(kPage);
    page.close();

    QWidget host;
    host.resize(400, 300);
    auto* view = new VelkWebView(&host);
    // Answering every page message with success is what runs the page's onSuccess and sets
    // window.ready.
    QObject::connect(view, &VelkWebView::jsMessage,
                     [](const QString&, const QueryCallbackPtr callback) { callback->Success("ok"); });
    view->load(QUrl::fromLocalFile(page.fileName()));
    view->resize(400, 300);
    host.show();
    for (int waited = 0; waited < 15000 && !ClientHandler::instance()->GetBrowser(); waited += 50)
        pumpEvents(50);
    CefRefPtr<CefBrowser> browser = ClientHandler::instance()->GetBrowser();
    if (!browser || !waitFor(browser, "window.ready === true", 15000)) {
        std::fprintf(stderr, "bench_macro: the page did not load\n");
        return false;
    }

    CefRefPtr<ClientHandler> handler = ClientHandler::instance();
    // A missing step field becomes an empty string, because QVariantList::value returns an invalid
    // QVariant past the end.
    MacroRecorder recorder([handler](const QVariantList& step) {
        handler->macroItem(step.value(0).toString(), step.value(1).toString(),
                           step.value(2).toString(), step.value(3).toString());
    });
    recorder.startRecord();
    if (!recorder.isRecording())
        return false;
    std::vector<double> sent;
    for (int key = 0; key < keys; ++key) {
        const unsigned keyCode = 38 + key % 9;
        for (bool press : {true, false}) {
            // The time is taken before the event is sent, so each latency includes the XSync round
            // trip.
            sent.push_back(nowMs());
            XTestFakeKeyEvent(display, keyCode, press, CurrentTime);
            XSync(display, False);
            // The 3 ms pump lets steps reach the page while later keys are still being sent.
            pumpEvents(3);
        }
    }
    const QString expected = QString::number(sent.size());
    // The page keeps only key steps, so the counts match only when every press and release
    // arrived: 1000 keys give 2000.
    if (!waitFor(browser, "arrivals.length === " + expected, 20000)) {
        std::fprintf(stderr, "bench_macro: %s steps did not all reach the page\n", qPrintable(expected));
        return false;
    }
    recorder.stopRecord();
    const QVariantList arrivals = evaluate(browser, "arrivals").toList();
    std::vector<double> latencyUs;
    // The i-th arrival is paired with the i-th send, which assumes steps reach the page in the
    // order they were sent.
    for (size_t i = 0; i < sent.size(); ++i)
        latencyUs.push_back((arrivals.value(int(i)).toDouble() - sent[i]) * 1000.0);
    std::sort(latencyUs.begin(), latencyUs.end());
    // For 2000 samples the median is element 1000 and p99 is element 1980.
    std::printf("XTEST key event -> \"macroItem\" step at the page's function (%d keys, %zu steps):\n"
                "  median %8.1f us  p99 %8.1f us\n",
                keys, latencyUs.size(), latencyUs[latencyUs.size() / 2],
                latencyUs[std::min(latencyUs.size() - 1, size_t(0.99 * latencyUs.size()))]);
    return true;
}
