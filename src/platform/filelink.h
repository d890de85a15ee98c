#pragma once
// A second name for an existing file, and whether two names are one file. Keeping an old
// version of a document under another name costs nothing when the name is a hard link.
#include <QString>
#include <QtGlobal>

namespace platform {

// Gives the file at existing the further name link (which must not exist). False when the file
// system cannot link (then nothing was created).
bool linkFile(const QString& existing, const QString& link);

// Whether both paths name the same file on disk (not only equal content). False when either
// does not exist.
bool isSameFile(const QString& first, const QString& second);

// What one look at a file tells: enough to see whether it is still the file written earlier
// (size and modification time) and whether two names are one file, without the local time
// conversions of QFileInfo (each reads the time zone file again).
struct FileStamp {
    bool exists = false;
    bool isFile = false; // a regular file
    qint64 size = 0;
    qint64 modifiedNs = 0;
    quint64 device = 0;
    quint64 inode = 0; // 0 where the system tells none

    bool sameFileAs(const FileStamp& other) const
    {
        return exists && other.exists && inode != 0 && device == other.device && inode == other.inode;
    }
    bool operator==(const FileStamp& other) const
    {
        return exists == other.exists && isFile == other.isFile && size == other.size && modifiedNs == other.modifiedNs
            && device == other.device && inode == other.inode;
    }
};
// Follows symbolic links.
FileStamp fileStamp(const QString& path);

} // namespace platform
