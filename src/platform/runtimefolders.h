#pragma once
// Where the program keeps its per-user files that are not the user's documents: the browser
// cache, and the instance socket with its lock. Each user has folders of their own, which no
// other user can create or fill first, so another user's files never stop this user's copy.

#include <QString>

namespace platform {

// The browser cache folder: below the user's cache folder ($XDG_CACHE_HOME, else ~/.cache),
// kept across restarts.
QString browserCacheFolder();

// The folder of the instance socket and its lock: $XDG_RUNTIME_DIR when it is a folder only this
// user can write, else a folder of the user's own in the temporary folder, made only-the-user
// on first use; one another user made there first is passed over for one in the user's cache
// folder. Empty only when no such folder can be had.
QString userRuntimeFolder();

} // namespace platform
