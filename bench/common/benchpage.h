#pragma once
// A page of a benchmark and what the benchmarks ask of it: scripts run in it, sequential round
// trips timed by the page itself, and events counted as they arrive. The page holds the
// runner script (pageScript) and a function window.bench.send(text, done) of its own that
// carries one request and calls done with the answer.
//
// The runner reports the end of a run through the page title, so the benchmark waits without
// asking the page anything while it runs.

#include <QString>
#include <QVariant>

#include <vector>

class QWebEnginePage;

class BenchPage {
public:
    explicit BenchPage(QWebEnginePage* page = nullptr) : page_(page) {}

    void setPage(QWebEnginePage* page) { page_ = page; }
    QWebEnginePage* page() const { return page_; }

    // The runner's script, to be put into the page's HTML.
    static QString pageScript();

    QVariant evaluate(const QString& script, int timeoutMs = 30000) const;
    bool waitFor(const QString& script, int timeoutMs = 30000) const;

    // Sends text count times, each after the answer of the one before; the round trip of each
    // in microseconds as the page measured it. Empty when the run did not finish in time.
    std::vector<double> roundTrips(const QString& text, int count, int timeoutMs = 300000) const;
    // Counts the page's calls of window.bench.event() from now on.
    void resetEvents() const;
    // Waits until the page has counted count events; their rate per second between the first
    // and the last, as the page measured it. 0 when they did not all arrive in time.
    double eventRate(int count, int timeoutMs = 60000) const;

    // text as a script string literal.
    static QString literal(const QString& text);

private:
    bool waitForTitle(const QString& title, int timeoutMs) const;

    QWebEnginePage* page_ = nullptr;
};

// Runs the event loop for ms milliseconds.
void pumpEvents(int ms);
// What Qt WebEngine needs before the application object exists: no sandbox when run as root
// (Chromium refuses it then) and shared OpenGL contexts.
void prepareWebEngine();
