#pragma once
// Hears the X server map top-level windows (MapNotify on the root window) on a thread of its own
// and notes, for each, the owning process (_NET_WM_PID) and the moment it was heard on the
// caller's clock, so a window's mapping is timed without polling the program.

#include <QElapsedTimer>
#include <QMap>
#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <thread>

class MapWatch
{
public:
    MapWatch() = default;
    ~MapWatch();
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;

    // Starts listening; times are milliseconds of `clock`. False without a display.
    bool start(const QElapsedTimer& clock);
    // When a window of `pid` was first mapped; waits up to `timeoutMs` for it; -1 if none.
    double mappedAt(qint64 pid, int timeoutMs);

private:
    void listen(const QElapsedTimer* clock);

    std::thread thread;
    std::atomic<bool> stopping{false};
    int wakeFd = -1;
    QMutex mutex;
    QWaitCondition mapped;
    QMap<qint64, double> firstMap;
};
