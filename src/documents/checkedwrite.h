#pragma once
// The one write of a user's file: the new bytes go to a file beside it, are synced to disk with
// every error checked where the system reports it, and the file is renamed over the old one.
// The file on disk is always the old one or the new one, whole. A symbolic link is followed:
// the file it leads to is replaced and the link stays a link. A failure is logged with the file
// and the system's error and returned to the caller, who tells the user. The temporary file a
// killed write left beside a file goes with the next write of that file, and those in the
// program's own folders at start (removeLeftovers).
//
// No other code writes a user's file (documents, history, export files, the client
// configuration).

#include "platform/durablefile.h"

#include <QByteArray>
#include <QString>

class CheckedWrite {
public:
    static platform::FileOutcome replace(const QString& path, const QByteArray& bytes);

    // The file a write of path replaces: path itself, or the file a symbolic link leads to.
    static QString realFile(const QString& path);

    // The failure's name as the page knows it: "noSpace", "ioError", "readOnly", "denied",
    // "other" (empty for success).
    static QString reasonName(platform::FileFailure failure);

    // Removes the temporary files that writes of another process left in folder (and, when
    // recursive, in its sub-folders) when it was killed midway. The number removed.
    static int removeLeftovers(const QString& folder, bool recursive);

    // Removes the temporary files that earlier, killed writes or copies of path (by another
    // process) left beside it.
    static void removeLeftoversOf(const QString& path);

private:
    // What the temporary names of this process's writes contain.
    static QString ownMarker();
};
