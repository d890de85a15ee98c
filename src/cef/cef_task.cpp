/*
 * Maps the layer's thread API onto Qt: the single thread id means the thread owning the
 * QCoreApplication, and posting queues a functor on that object.
 */
#include "cef_task.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

bool CefCurrentlyOn(CefThreadId)
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool CefPostTask(CefThreadId threadId, std::function<void()> work)
{
    Q_UNUSED(threadId);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    // A queued functor call on the application object keeps posting order from every thread.
    return QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

bool CefPostTask(CefThreadId threadId, CefRefPtr<CefTask> task)
{
    if (!task)
        return false;
    return CefPostTask(threadId, std::function<void()>([task] { task->Execute(); }));
}

void CefRunOrPost(CefThreadId threadId, std::function<void()> work)
{
    // On the GUI thread the work runs before CefRunOrPost returns; elsewhere it is queued, or
    // dropped if no application exists.
    if (CefCurrentlyOn(threadId))
        work();
    else
        CefPostTask(threadId, std::move(work));
}
