#pragma once
// The kernel's own process events (the netlink process connector, root only): when each
// process executed a program and when it ended, on the kernel's monotonic clock, and when this
// listener heard of it. The baseline of the monitor's latency: what the machine can tell.

#include <QHash>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

class ProcEventListener
{
public:
    struct Times {
        qint64 kernelNs = 0; // the event's own time stamp (CLOCK_MONOTONIC)
        qint64 heardNs = 0;  // when this listener read it (CLOCK_MONOTONIC)
    };

    ProcEventListener();
    ~ProcEventListener();

    // False when the connector could not be joined (not root, no connector in the kernel).
    bool isListening() const { return socketFd >= 0; }

    // The last exec of `processId`, and its end; nothing until heard (waits up to `waitMs`).
    std::optional<Times> execOf(qint64 processId, int waitMs = 1000);
    std::optional<Times> exitOf(qint64 processId, int waitMs = 1000);

    static qint64 monotonicNs();

private:
    void listen();
    std::optional<Times> find(const QHash<qint64, Times>& table, qint64 processId, int waitMs);

    int socketFd = -1;
    std::atomic<bool> stopping{false};
    std::thread thread;
    std::mutex mutex;
    QHash<qint64, Times> execs;
    QHash<qint64, Times> exits;
};
