#pragma once
// Watches the calling thread's event loop: a zero-interval timer notes how long passed between
// two of its turns. What counts is the time the thread could not turn for its own reasons
// (blocked in a call, or busy): time it spent waiting for a processor, which on a loaded test
// machine can be long, is taken out where the kernel reports it (schedstat).

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>

class EventLoopWatchdog : public QObject {
public:
    EventLoopWatchdog()
    {
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, &EventLoopWatchdog::turn);
    }

    void start()
    {
        longestGap_ = 0;
        longestGapAt_ = 0;
        turns_ = 0;
        sinceStart_.start();
        sinceLastTurn_.start();
        lastQueueWait_ = queueWaitMs();
        timer_.start();
    }
    void stop() { timer_.stop(); }

    // The longest gap in milliseconds, and when it ended, counted from start().
    qint64 longestGap() const { return longestGap_; }
    qint64 longestGapAt() const { return longestGapAt_; }
    // The gap still open: how long the loop has gone without a turn until now.
    qint64 currentGap() const { return sinceLastTurn_.elapsed() - (queueWaitMs() - lastQueueWait_); }
    // How often the loop turned since start().
    int turnCount() const { return turns_; }

private:
    void turn()
    {
        const qint64 queueWait = queueWaitMs();
        const qint64 gap = sinceLastTurn_.restart() - (queueWait - lastQueueWait_);
        lastQueueWait_ = queueWait;
        ++turns_;
        if (gap > longestGap_) {
            longestGap_ = gap;
            longestGapAt_ = sinceStart_.elapsed();
        }
    }

    // Milliseconds this thread has spent runnable but waiting for a processor; 0 where unknown.
    static qint64 queueWaitMs()
    {
        QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> fields = stat.readAll().split(' ');
        return fields.size() >= 2 ? fields.at(1).toLongLong() / 1000000 : 0;
    }

    QTimer timer_;
    QElapsedTimer sinceStart_;
    QElapsedTimer sinceLastTurn_;
    qint64 lastQueueWait_ = 0;
    qint64 longestGap_ = 0;
    qint64 longestGapAt_ = 0;
    int turns_ = 0;
};
