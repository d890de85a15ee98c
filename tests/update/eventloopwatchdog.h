#pragma once
// Measures how long the event loop of the current thread goes without turning: a timer that
// asks to run every few milliseconds notes the longest gap between two of its runs.
#include <QElapsedTimer>
#include <QTimer>

class EventLoopWatchdog
{
public:
    EventLoopWatchdog()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            longest = qMax(longest, sinceLast.restart());
            ++turns;
        });
        sinceLast.start();
        timer.start();
    }
    // The longest gap so far, including the one still open.
    qint64 longestGapMs() const { return qMax(longest, sinceLast.elapsed()); }
    int turnCount() const { return turns; }

private:
    QTimer timer;
    QElapsedTimer sinceLast;
    qint64 longest = 0;
    int turns = 0;
};
