#pragma once
#include <QSet>
#include <QString>

#include <optional>

namespace platform {

// The full paths of the programs that the running processes execute, each path once, in the
// form the mode bindings use: absolute, with symbolic links resolved, case kept.
// Processes whose program cannot be read (gone meanwhile, kernel threads, other users' processes
// without the right to look) are left out, and so are processes whose program file was deleted
// or replaced since they started: that path no longer names the program they run.
// Empty when the process table itself cannot be read.
std::optional<QSet<QString>> runningProgramPaths();

} // namespace platform
