#pragma once
// The crash handler on Windows: an unhandled-exception filter that writes a minidump named
// "<guid>.dmp" into the dump folder (dbghelp's MiniDumpWriteDump, with the annotation lines as
// a stream of their own), starts the crash reporter with the dump's path and ends the process
// without the system's error report. Paths and annotations are copied at installation into
// fixed buffers, so the filter itself allocates nothing.

#include <cstddef>
#include <string>

namespace crash::win {

// Installs the filter once per process. False when one is installed already or a path or the
// annotations do not fit their buffers.
bool installCrashFilter(const std::wstring& dumpFolder, const std::wstring& reporterPath,
                        const std::string& annotations);
bool crashFilterInstalled();

// The name of a new dump: a fresh GUID as 8-4-4-4-12 lowercase hexadecimal digits and ".dmp",
// written with its NUL into name (at least kDumpNameLength + 1 units). False when no GUID could
// be made.
constexpr std::size_t kDumpNameLength = 36 + 4;
bool newDumpName(wchar_t* name);

} // namespace crash::win
