#include "platform/win/replacingfilecopy.h"

#include "platform/win/scopedhandle.h"

#include <atomic>

namespace platform::win {
namespace {

constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM
                                  | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
constexpr int kTemporaryNameTries = 100;

// "<folder>\.<name>.<process>-<count>": beside the target, so the rename stays on one volume.
std::wstring temporaryNameFor(const std::wstring& target)
{
    static std::atomic<unsigned> counter{0};
    const size_t nameStart = target.find_last_of(L"\\/");
    const std::wstring folder =
        nameStart == std::wstring::npos ? std::wstring() : target.substr(0, nameStart + 1);
    const std::wstring name = nameStart == std::wstring::npos ? target : target.substr(nameStart + 1);
    return folder + L"." + name + L"." + std::to_wstring(GetCurrentProcessId()) + L"-"
           + std::to_wstring(counter++);
}

void removeTemporary(const std::wstring& path)
{
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.c_str());
}

// The copied data reaches the disk before the rename makes it the target.
DWORD flushToDisk(const std::wstring& path)
{
    const ScopedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return GetLastError();
    return FlushFileBuffers(file.get()) ? 0 : GetLastError();
}

// Copies source to a fresh temporary name; the name it used, or the error.
DWORD copyToTemporary(const std::wstring& source, const std::wstring& target,
                      std::wstring& temporary)
{
    for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
        temporary = temporaryNameFor(target);
        if (CopyFileW(source.c_str(), temporary.c_str(), TRUE))
            return 0;
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return error;
    }
    return ERROR_FILE_EXISTS;
}

// Writable for the flush, then given the attributes the target keeps: the replaced file's
// where one exists, else the source's.
DWORD prepareTemporary(const std::wstring& temporary, DWORD keptAttributes)
{
    if (!SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL))
        return GetLastError();
    if (const DWORD error = flushToDisk(temporary))
        return error;
    return SetFileAttributesW(temporary.c_str(), keptAttributes ? keptAttributes
                                                                : FILE_ATTRIBUTE_NORMAL)
               ? 0
               : GetLastError();
}

// The replaced file's attributes; for a new target the source's, read-only included.
DWORD attributesToKeep(const std::wstring& source, DWORD targetAttributes)
{
    if (targetAttributes != INVALID_FILE_ATTRIBUTES)
        return targetAttributes & kKeptAttributes;
    const DWORD sourceAttributes = GetFileAttributesW(source.c_str());
    if (sourceAttributes == INVALID_FILE_ATTRIBUTES)
        return 0;
    return sourceAttributes & (kKeptAttributes | FILE_ATTRIBUTE_READONLY);
}

} // namespace

ReplaceOutcome copyFileReplacing(const std::wstring& source, const std::wstring& target)
{
    const DWORD targetAttributes = GetFileAttributesW(target.c_str());
    if (targetAttributes != INVALID_FILE_ATTRIBUTES
        && (targetAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return {false, ERROR_DIRECTORY};
    // Refused as CopyFileW refuses it; a rename alone would replace it under some systems.
    if (targetAttributes != INVALID_FILE_ATTRIBUTES
        && (targetAttributes & FILE_ATTRIBUTE_READONLY))
        return {false, ERROR_ACCESS_DENIED};
    std::wstring temporary;
    if (const DWORD error = copyToTemporary(source, target, temporary))
        return {false, error};
    DWORD error = prepareTemporary(temporary, attributesToKeep(source, targetAttributes));
    if (!error
        && !MoveFileExW(temporary.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = GetLastError();
    if (error) {
        removeTemporary(temporary);
        return {false, error};
    }
    return {true, 0};
}

bool isAccessDenied(DWORD error)
{
    switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_USER_MAPPED_FILE:
        return true;
    default:
        return false;
    }
}

} // namespace platform::win
