/*
 * Windows side of the durable writes: writeNewFile creates a file that must not exist yet, writes
 * and flushes it; renameOver moves it over the target with write-through; copyPermissions carries
 * the old file's permissions over. Each Windows error code is sorted into a FileFailure kind along
 * with its message text.
 */
#include "platform/durablefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <windows.h>

namespace platform {

namespace {

// Codes not listed, such as a missing folder, fall under Other; the message text is always filled
// in.
FileOutcome failure(DWORD code)
{
    FileOutcome outcome;
    switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        outcome.failure = FileFailure::NoSpace;
        break;
    case ERROR_WRITE_PROTECT:
        outcome.failure = FileFailure::ReadOnly;
        break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        outcome.failure = FileFailure::Denied;
        break;
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
    case ERROR_WRITE_FAULT:
        outcome.failure = FileFailure::IoError;
        break;
    default:
        outcome.failure = FileFailure::Other;
        break;
    }
    outcome.error = qt_error_string(int(code));
    return outcome;
}

std::wstring native(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

} // namespace

FileOutcome writeNewFile(const QString& path, const QByteArray& bytes)
{
    // CREATE_NEW fails if the path exists, and share mode 0 keeps others from opening the file
    // while it is written.
    const HANDLE file = CreateFileW(native(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return failure(GetLastError());
    FileOutcome outcome;
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (outcome.ok() && left > 0) {
        DWORD written = 0;
        // Writes go in chunks of at most 1 GiB because WriteFile takes a 32-bit count; a 3 GiB
        // array takes three calls.
        if (!WriteFile(file, data, DWORD(qMin<qint64>(left, 1 << 30)), &written, nullptr))
            outcome = failure(GetLastError());
        data += written;
        left -= written;
    }
    if (outcome.ok() && !FlushFileBuffers(file))
        outcome = failure(GetLastError());
    CloseHandle(file);
    // A failed write deletes its partial file, so no half-written file stays behind.
    if (!outcome.ok())
        DeleteFileW(native(path).c_str());
    return outcome;
}

FileOutcome renameOver(const QString& from, const QString& to)
{
    if (!MoveFileExW(native(from).c_str(), native(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return failure(GetLastError());
    return FileOutcome::success();
}

void copyPermissions(const QString& from, const QString& to)
{
    const QFileInfo old(from);
    if (old.exists())
        QFile::setPermissions(to, old.permissions());
}

} // namespace platform
