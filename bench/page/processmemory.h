#pragma once
// Memory of a process tree as the kernel accounts it: proportional set size (shared pages split
// between the processes that map them), so the figures of several processes add up.

#include <QList>
#include <QString>

struct ProcessMemory {
    int pid = 0;
    QString role;      // "browser" for the root, "renderer" for the zygote's forks, else --type=
    qint64 pssKiB = 0;
};

// The process and all its descendants.
QList<ProcessMemory> processTreeMemory(int rootPid);
