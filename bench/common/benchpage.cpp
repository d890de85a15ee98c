/*
 * Drives a page from C++. evaluate runs a script and spins a local event loop until its result
 * arrives or the timeout ends, and waitFor polls a condition through evaluate. roundTrips starts
 * bench.sequential, waits for the title "done <run>" the runner sets at the end, then reads
 * bench.times. Events are counted inside the page by bench.event; eventRate polls that count and
 * reads the first and last timestamps. setPage must come before any of these; evaluate gives an
 * invalid QVariant when no page is set.
 */
#include "benchpage.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QWebEnginePage>

#include <memory>
#include <unistd.h>

namespace {

// Each run gets its own number, so a "done" title left by an earlier run cannot end the wait for a
// new one; performance.now is in milliseconds, stored times in microseconds.
const char* const kRunner = R"(<script>
window.bench = window.bench || {};
bench.times = [];
bench.run = 0;
bench.sequential = function (text, count) {
  var run = ++bench.run, sent = 0, start = 0;
  bench.times = new Array(count);
  function done() {
    bench.times[sent - 1] = (performance.now() - start) * 1000;
    next();
  }
  function next() {
    if (sent === count) { document.title = 'done ' + run; return; }
    sent++;
    start = performance.now();
    bench.send(text, done);
  }
  next();
  return run;
};
bench.events = 0;
bench.firstEvent = 0;
bench.lastEvent = 0;
bench.event = function () {
  var now = performance.now();
  if (bench.events++ === 0) bench.firstEvent = now;
  bench.lastEvent = now;
  return true;
};
</script>)";

} // namespace

void prepareWebEngine()
{
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void pumpEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString BenchPage::pageScript()
{
    return QString::fromUtf8(kRunner);
}

QString BenchPage::literal(const QString& text)
{
    // A JSON string is a script string literal.
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Strips the array brackets: ["a\"b"] becomes "a\"b", quotes and escapes kept.
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

QVariant BenchPage::evaluate(const QString& script, int timeoutMs) const
{
    if (!page_)
        return QVariant();
    // result and done are on the heap, shared with the callback, so they outlive this call.
    auto result = std::make_shared<QVariant>();
    auto done = std::make_shared<bool>(false);
    QEventLoop loop;
    page_->runJavaScript(script, [result, done, &loop](const QVariant& value) {
        *result = value;
        *done = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // Skips the loop when the answer has already arrived, so it does not wait for the timeout.
    if (!*done)
        loop.exec();
    return *result;
}

bool BenchPage::waitFor(const QString& script, int timeoutMs) const
{
    // Only the 50 ms pauses are counted, not the time inside evaluate, so the real wait can exceed
    // timeoutMs.
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (evaluate(script, 1000).toBool())
            return true;
        pumpEvents(50);
    }
    return false;
}

bool BenchPage::waitForTitle(const QString& title, int timeoutMs) const
{
    // Checked first because titleChanged would not fire for a title already set.
    if (page_->title() == title)
        return true;
    QEventLoop loop;
    QObject::connect(page_, &QWebEnginePage::titleChanged, &loop, [&](const QString& now) {
        if (now == title)
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return page_->title() == title;
}

std::vector<double> BenchPage::roundTrips(const QString& text, int count, int timeoutMs) const
{
    const int run = evaluate(QStringLiteral("bench.sequential(%1, %2)").arg(literal(text)).arg(count))
                        .toInt();
    // run is 0 when the evaluation failed or timed out, since an invalid QVariant converts to 0.
    if (run <= 0 || !waitForTitle(QStringLiteral("done %1").arg(run), timeoutMs))
        return {};
    std::vector<double> times;
    for (const QVariant& time : evaluate(QStringLiteral("bench.times")).toList())
        times.push_back(time.toDouble());
    return times;
}

void BenchPage::resetEvents() const
{
    evaluate(QStringLiteral("bench.events = 0"));
}

double BenchPage::eventRate(int count, int timeoutMs) const
{
    if (!waitFor(QStringLiteral("bench.events >= %1").arg(count), timeoutMs))
        return 0;
    const double spanMs =
        evaluate(QStringLiteral("bench.lastEvent - bench.firstEvent")).toDouble();
    // count events span count - 1 intervals: 20000 events over 500 ms give 19999 / 0.5 = 39998 per
    // second.
    return spanMs > 0 ? (count - 1) / (spanMs / 1000.0) : 0;
}
