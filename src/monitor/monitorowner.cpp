#include "monitor/monitorowner.h"

#include "monitor/processmoniter.h"

#include <QThread>

MonitorOwner::MonitorOwner(QObject* parent)
    : QObject(parent)
    , pollInterval(ProcessMoniter::DefaultPollInterval)
{
}

MonitorOwner::~MonitorOwner()
{
    stop();
}

void MonitorOwner::setDocumentPath(const QString& path)
{
    documentPath = path;
}

void MonitorOwner::setPollInterval(int milliseconds)
{
    pollInterval = milliseconds;
}

void MonitorOwner::restart()
{
    Q_ASSERT(QThread::currentThread() == thread());
    stop();
    monitorThread = new QThread;
    monitorThread->setObjectName(QStringLiteral("ProcessMoniter"));
    monitor = new ProcessMoniter(monitorThread, documentPath);
    monitor->setPollInterval(pollInterval);
    connect(monitor, &ProcessMoniter::processChanged, this, &MonitorOwner::processChanged,
            Qt::DirectConnection);
    connect(monitor, &ProcessMoniter::pollingEnded, this, &MonitorOwner::pollingEnded,
            Qt::DirectConnection);
    monitorThread->start(QThread::InheritPriority);
}

// The monitor checks for a stop request whenever it pauses, so the thread ends within one pause;
// once it has ended, nothing runs on it and both objects can be deleted from here.
void MonitorOwner::stop()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (!monitorThread)
        return;
    monitor->requestStop();
    monitorThread->quit();
    monitorThread->wait();
    delete monitor;
    delete monitorThread;
    monitor = nullptr;
    monitorThread = nullptr;
}
