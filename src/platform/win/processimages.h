#pragma once
// The image paths of the running processes, in drive-letter form.

#include <windows.h>

#include <optional>
#include <set>
#include <string>

namespace platform::win {

// Every process of a process snapshot that can be opened for querying
// (PROCESS_QUERY_INFORMATION) and whose image path converts to a drive letter, each path once.
// Nothing when the snapshot cannot be taken or read.
std::optional<std::set<std::wstring>> runningImagePaths();

// The image path of one process in device form; nothing when it cannot be read.
std::optional<std::wstring> deviceImagePath(HANDLE process);

} // namespace platform::win
