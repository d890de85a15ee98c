#pragma once
// Memory and CPU figures of processes, from /proc.

#include <QList>
#include <QString>

namespace procstatus {

// Gives the heap's free memory back to the system, then resets this process's peak resident
// size to its current size (clear_refs), so that the peak after some work is what that work
// needed; false when the kernel does not allow the reset.
bool resetPeakMemory();
// A field of /proc/self/status in KiB ("VmHWM", "VmRSS"); -1 when missing.
qint64 statusKiB(const char* field);
// User plus system CPU time of a process or of one of its threads, in clock ticks; -1 when
// it is gone. statPath is /proc/<pid>/stat or /proc/<pid>/task/<tid>/stat.
qint64 cpuTicks(const QString& statPath);
long ticksPerSecond();
// The process and every process below it, the root first.
QList<qint64> processTree(qint64 root);
// The parent of a process; 0 when it is gone.
qint64 parentOf(qint64 pid);

} // namespace procstatus
