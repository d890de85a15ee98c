#include "platform/processwatch.h"

#include "platform/win/scopedhandle.h"

#include <QHash>
#include <QList>
#include <QVector>

#include <windows.h>

namespace platform {

// Windows keeps its poll for program starts (the image paths come from the process snapshot);
// a process's end is its handle becoming signalled, and a wait is cut short by an event.
class ProcessWatch::Private
{
public:
    win::ScopedHandle interrupter{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    QHash<qint64, HANDLE> processes;

    ~Private()
    {
        for (HANDLE process : qAsConst(processes))
            CloseHandle(process);
    }
};

ProcessWatch::ProcessWatch()
    : d(std::make_unique<Private>())
{
}

ProcessWatch::~ProcessWatch() = default;

bool ProcessWatch::watchProgram(const QString&)
{
    return false;
}

bool ProcessWatch::programsWatched() const
{
    return true;
}

bool ProcessWatch::watchProcess(qint64 processId)
{
    if (d->processes.contains(processId))
        return true;
    // One wait covers at most MAXIMUM_WAIT_OBJECTS handles, the interrupt event among them.
    if (d->processes.size() + 1 >= MAXIMUM_WAIT_OBJECTS)
        return false;
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(processId));
    if (!process)
        return false;
    d->processes.insert(processId, process);
    return true;
}

void ProcessWatch::keepProcesses(const QList<qint64>& processIds)
{
    for (auto process = d->processes.begin(); process != d->processes.end();) {
        if (processIds.contains(process.key())) {
            ++process;
            continue;
        }
        CloseHandle(process.value());
        process = d->processes.erase(process);
    }
}

ProcessWatch::Wake ProcessWatch::wait(int timeoutMs)
{
    Wake wake;
    QVector<HANDLE> handles{d->interrupter.get()};
    QVector<qint64> processIds;
    for (auto process = d->processes.cbegin(); process != d->processes.cend(); ++process) {
        handles.append(process.value());
        processIds.append(process.key());
    }
    const DWORD result = WaitForMultipleObjects(DWORD(handles.size()), handles.data(), FALSE,
                                                timeoutMs < 0 ? INFINITE : DWORD(timeoutMs));
    if (result == WAIT_OBJECT_0) {
        wake.interrupted = true;
    } else if (result > WAIT_OBJECT_0 && result < WAIT_OBJECT_0 + DWORD(handles.size())) {
        wake.processEnded = true;
        const qint64 processId = processIds.at(int(result - WAIT_OBJECT_0) - 1);
        wake.endedProcesses.append(processId);
        CloseHandle(d->processes.take(processId));
    }
    return wake;
}

void ProcessWatch::interrupt()
{
    SetEvent(d->interrupter.get());
}

} // namespace platform
