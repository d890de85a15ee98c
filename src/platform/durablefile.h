#pragma once
// The two steps of a file replaced safely: a new file written and on disk before anything
// refers to it, then a rename over the old name. Every error is taken where the system reports
// it: each write (a full disk fails there, not later in a buffer), the sync to disk, the close
// and the rename.

#include <QByteArray>
#include <QString>

namespace platform {

enum class FileFailure {
    None,
    NoSpace,  // the disk or the user's quota is full
    IoError,  // the device reported an error; the bytes may not be on disk
    ReadOnly, // the file system is mounted read-only
    Denied,   // permissions
    Other,
};

struct FileOutcome {
    FileFailure failure = FileFailure::None;
    QString error; // the system's text for the error; empty on success

    bool ok() const { return failure == FileFailure::None; }
    static FileOutcome success() { return {}; }
};

// Creates the file at path, which must not exist yet, with bytes, and syncs it to disk. On
// failure nothing is left at path.
FileOutcome writeNewFile(const QString& path, const QByteArray& bytes);

// Renames from over to, replacing it in one step. The folder is not synced (a journal commit
// per save): after a power cut at that moment the name may hold the old file, whole.
FileOutcome renameOver(const QString& from, const QString& to);

// Gives the file at to the permissions of the file at from, when it exists (a private file
// replaced stays private).
void copyPermissions(const QString& from, const QString& to);

// Both steps: writes bytes to a new file beside path and renames it over path, so path is
// either the old file or the new one, whole. The new file is named by temporaryNameFor; on
// failure it is removed, and one left by a killed process is found by isTemporaryName.
FileOutcome replaceFile(const QString& path, const QByteArray& bytes);
// A name beside path, hidden, unique in this process and to other processes.
QString temporaryNameFor(const QString& path);
bool isTemporaryName(const QString& fileName);

} // namespace platform
