#pragma once
// Copying a file over another one so that the target is at every moment either the old or the
// complete new file: the copy goes to a temporary file beside the target (CopyFileW), which is
// flushed and then renamed over the target in one step (MoveFileExW). The replaced file's
// attributes (hidden, system, archive, not indexed) are kept; a new target gets the source's.

#include <windows.h>

#include <string>

namespace platform::win {

struct ReplaceOutcome {
    bool copied = false;
    DWORD error = 0; // of the step that failed
};

// Copies source over target. On failure the target is as it was and the temporary file is
// gone. A folder in the target's place is refused with ERROR_DIRECTORY, a read-only target
// with ERROR_ACCESS_DENIED.
ReplaceOutcome copyFileReplacing(const std::wstring& source, const std::wstring& target);

// True for the errors with which Windows refuses a write to a file that exists or could
// exist: access rights, a read-only file, a file another program holds open or has locked or
// mapped (a running program's own file), write-protected media.
bool isAccessDenied(DWORD error);

} // namespace platform::win
