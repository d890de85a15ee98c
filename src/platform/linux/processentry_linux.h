#pragma once
// One entry of a process table laid out like /proc: what program the process runs, read from its
// "exe" link, its command line, working folder, environment and (for a Flatpak sandbox) its
// instance information. Every read may fail: the process may end at any time or belong to
// someone else; a failed read leaves that part out and never stops the others.

#include "platform/processlist.h"

#include <QString>

#include <optional>

namespace platform::linux_proc {

// The program of the process whose entry is `entryPath` ("/proc/1234"); nothing when its
// executable cannot be read.
std::optional<RunningProgram> readProcessEntry(const QString& entryPath);

// Whether a name below /proc is a process's folder (digits only).
bool isProcessDirectory(const char* name);

// Whether a process running this executable names its program by its command line (an
// interpreter running a script, Wine running a Windows program).
bool namesProgramByCommandLine(const QString& executable);

// The Windows program named by a Wine process's first argument, as a path on this system:
// a Unix path as it is; a drive-letter path through the Wine prefix's drive links
// ("<prefix>/dosdevices/c:"). Empty when it cannot be mapped.
QString wineProgramPath(const QString& argument, const QString& winePrefix);

} // namespace platform::linux_proc
