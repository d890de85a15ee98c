#pragma once
// Deleting a folder tree through the Windows shell (SHFileOperationW), silently: no
// confirmation, no error dialog, no progress.

#include <string>

namespace platform::win {

// The longest path the shell delete takes, in UTF-16 units.
constexpr size_t kFolderDeletePathLimit = 4094;

// Deletes the folder and everything below it. False when the shell reports an error or an
// abort; an empty, relative or over-long path is refused without a call (a relative path would
// name something below the current folder, whatever that is at the time).
bool deleteFolderTree(const std::wstring& path);

} // namespace platform::win
