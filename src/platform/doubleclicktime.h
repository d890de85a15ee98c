#pragma once
// The system double-click time as this program last applied it. The desktop's settings stores
// are separate programs that take tens of milliseconds each, so:
//   apply()     hands a changed time to the stores on a worker thread and returns at once;
//               the time last applied again starts nothing.
//   applyNow()  writes on the calling thread and tells whether a store took the time, for
//               callers whose answer depends on it.
// Writes never overlap: one runs at a time, in the order asked for, and a queued write that a
// later time has replaced is dropped. A time that no store took is not written again by
// apply() until another time came in between.

#include <QMutex>
#include <QThreadPool>
#include <functional>
#include <optional>

namespace platform {

class DoubleClickTime {
public:
    // Writes a time into the stores and tells whether one took it.
    using StoreWrite = std::function<bool(int milliseconds)>;

    // store is called on the worker thread or on applyNow's caller, never twice at once.
    explicit DoubleClickTime(StoreWrite store);
    // Waits for a running write.
    ~DoubleClickTime();

    DoubleClickTime(const DoubleClickTime&) = delete;
    DoubleClickTime& operator=(const DoubleClickTime&) = delete;

    void apply(int milliseconds);
    bool applyNow(int milliseconds);
    // Waits until no write is queued or running.
    void waitForWrites();

private:
    void writeIfLatest(int milliseconds);

    StoreWrite store_;
    QMutex stateMutex_;
    std::optional<int> lastApplied_;
    QMutex writeMutex_;
    QThreadPool worker_;
};

} // namespace platform
