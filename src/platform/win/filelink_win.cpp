/*
 * Hard links and file identity on Windows: linkFile creates a hard link, while isSameFile and
 * fileStamp identify a file by volume serial number and 64-bit file index, read through a handle
 * that fileIndex opens.
 */
#include "platform/filelink.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <windows.h>

namespace platform {

namespace {

bool fileIndex(const QString& path, BY_HANDLE_FILE_INFORMATION& info)
{
    // Access 0 with every share mode reads only metadata without blocking other openers;
    // FILE_FLAG_BACKUP_SEMANTICS lets folders be opened too.
    const HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(path).utf16()),
                                    0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    return ok;
}

} // namespace

bool linkFile(const QString& existing, const QString& link)
{
    // CreateHardLinkW takes the new name first and the existing file second.
    return CreateHardLinkW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(link).utf16()),
                           reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(existing).utf16()),
                           nullptr)
        != 0;
}

bool isSameFile(const QString& first, const QString& second)
{
    BY_HANDLE_FILE_INFORMATION a {};
    BY_HANDLE_FILE_INFORMATION b {};
    return fileIndex(first, a) && fileIndex(second, b)
        && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh
        && a.nFileIndexLow == b.nFileIndexLow;
}

FileStamp fileStamp(const QString& path)
{
    const QFileInfo file(path);
    FileStamp stamp;
    if (!file.exists())
        return stamp;
    stamp.exists = true;
    stamp.isFile = file.isFile();
    stamp.size = file.size();
    // lastModified has millisecond resolution, so this nanosecond value is always a multiple of
    // 1000000.
    stamp.modifiedNs = file.lastModified().toMSecsSinceEpoch() * 1000000;
    BY_HANDLE_FILE_INFORMATION info {};
    if (fileIndex(path, info)) {
        stamp.device = info.dwVolumeSerialNumber;
        // The two 32-bit halves form one index: high 1 and low 5 give 0x100000005.
        stamp.inode = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    }
    return stamp;
}

} // namespace platform
