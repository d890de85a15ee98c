#include "platform/doubleclicktime.h"

#include "log/cef_log.h"

namespace platform {

DoubleClickTime::DoubleClickTime(StoreWrite store) : store_(std::move(store))
{
    worker_.setMaxThreadCount(1);
}

DoubleClickTime::~DoubleClickTime()
{
    waitForWrites();
}

void DoubleClickTime::apply(int milliseconds)
{
    {
        QMutexLocker state(&stateMutex_);
        if (lastApplied_ == milliseconds)
            return;
        lastApplied_ = milliseconds;
    }
    worker_.start([this, milliseconds] { writeIfLatest(milliseconds); });
}

bool DoubleClickTime::applyNow(int milliseconds)
{
    {
        QMutexLocker state(&stateMutex_);
        lastApplied_ = milliseconds;
    }
    QMutexLocker writing(&writeMutex_);
    return store_(milliseconds);
}

void DoubleClickTime::waitForWrites()
{
    worker_.waitForDone();
}

void DoubleClickTime::writeIfLatest(int milliseconds)
{
    // Checked while holding the write, so a time asked for meanwhile is written after this one.
    QMutexLocker writing(&writeMutex_);
    {
        QMutexLocker state(&stateMutex_);
        if (lastApplied_ != milliseconds)
            return; // a later time replaced this one; its own write follows
    }
    if (!store_(milliseconds))
        CEF_LOG_INFO(QStringLiteral("no settings store took the double-click time %1 ms")
                         .arg(milliseconds));
}

} // namespace platform
