#pragma once
// Starts the crash reporter after a dump was written: CreateProcessW with the reporter path and
// the dump path, each quoted as one argument, detached, without a window, not waited for.
// Nothing here allocates, so it may run while the crashed process's heap is broken.

#include <windows.h>

#include <cstddef>

namespace crash::win {

// The command line's size limit, in UTF-16 units with the terminating NUL.
constexpr std::size_t kReporterCommandLineCapacity = 2600;

// Builds `"reporter" "dump"` into line. False when it does not fit.
bool buildReporterCommandLine(wchar_t* line, std::size_t capacity, const wchar_t* reporterPath,
                              const wchar_t* dumpPath);

// Returns 0 when the reporter runs, otherwise the system error code (ERROR_FILENAME_EXCED_RANGE
// for a command line beyond the limit). A reporter path without an extension gets ".exe".
DWORD startReporter(const wchar_t* reporterPath, const wchar_t* dumpPath);

} // namespace crash::win
