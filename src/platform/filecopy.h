#pragma once
#include <QString>

namespace platform {

enum class CopyResult {
    Copied,
    AccessDenied,  // the system refused the write (permissions, a protected or locked file)
    Failed,        // any other failure: missing source, full disk, a folder in the way ...
};

// Copies a file over another one, through a temporary file in the target's folder that is
// renamed over the target, so the target is either the old or the complete new file. A target
// that exists keeps its permission bits (an executable stays executable) or, on Windows, its
// file attributes; a new one gets the source's. On failure the target is untouched and no
// temporary file is left behind.
CopyResult copyFileReplacing(const QString& source, const QString& target);

// True when copyFileReplacing could replace target now, checked without touching target: its
// folder takes a new file and a rename, and the system does not protect the file itself
// (immutable or append-only). The file's own permission bits do not matter: a read-only file
// is replaced by the rename.
bool canBeReplaced(const QString& target);

} // namespace platform
