#pragma once
#include <QList>
#include <QString>

#include <memory>

namespace platform {

// Tells the process monitor when a bound program may have started or ended, so that it looks at
// the process table then instead of every few seconds. It never says which process: the monitor
// confirms with a look at the table.
//
// - A program is watched through its file: starting it opens the file (an executable, a script
//   an interpreter reads, a Windows program Wine loads), and a process that runs it closes it
//   when it ends or runs another program. Replacing or deleting the file is noticed through its
//   folder, and the new file is watched at once.
// - A process is watched until it ends.
//
// What cannot be watched (a bare file name, a path whose folder does not exist, a file system
// that reports nothing, a system without such events) must be polled by the caller.
//
// Made on any thread; every call but interrupt() then belongs to the one thread that waits.
class ProcessWatch
{
public:
    // What ended a wait; several can come together.
    struct Wake {
        bool programOpened = false;  // a watched program file was opened (a start, perhaps)
        bool programTouched = false; // a watched program file was opened, closed or replaced
        bool processEnded = false;   // a watched process ended
        QList<qint64> endedProcesses; // which ones (they may still be listed until reaped)
        bool interrupted = false;    // interrupt() was called
        bool watchLost = false;      // a program can no longer be watched: poll it from now on
    };

    ProcessWatch();
    ~ProcessWatch();
    ProcessWatch(const ProcessWatch&) = delete;
    ProcessWatch& operator=(const ProcessWatch&) = delete;

    // Watches the program file at `path` (an absolute path; symbolic links are followed) and its
    // folder. False when it cannot be watched.
    bool watchProgram(const QString& path);
    // False once a watched program's folder has gone (deleted, moved, unmounted).
    bool programsWatched() const;

    // Watches process `processId` until it ends; watching one already watched does nothing.
    // False when the end of that process cannot be learnt this way.
    bool watchProcess(qint64 processId);
    // Stops watching every process but those the caller still cares about.
    void keepProcesses(const QList<qint64>& processIds);

    // Waits for a change, at most `timeoutMs` milliseconds (negative: no limit).
    Wake wait(int timeoutMs);
    // Any thread: ends the current or the next wait at once.
    void interrupt();

    class Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace platform
