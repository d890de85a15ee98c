#pragma once
// A second name for an existing file, and whether two names are one file. Keeping an old
// version of a document under another name costs nothing when the name is a hard link.
#include <QString>

namespace platform {

// Gives the file at existing the further name link (which must not exist). False when the file
// system cannot link (then nothing was created).
bool linkFile(const QString& existing, const QString& link);

// Whether both paths name the same file on disk (not only equal content). False when either
// does not exist.
bool isSameFile(const QString& first, const QString& second);

} // namespace platform
