#include "platform/win/folderdelete.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>

namespace platform::win {
namespace {

bool isAbsolute(const std::wstring& path)
{
    const bool drivePath = path.size() >= 3 && path[1] == L':' && path[2] == L'\\';
    const bool networkPath = path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\';
    return drivePath || networkPath;
}

} // namespace

bool deleteFolderTree(const std::wstring& path)
{
    std::wstring source = path;
    std::replace(source.begin(), source.end(), L'/', L'\\');
    if (source.empty() || source.size() > kFolderDeletePathLimit || !isAbsolute(source))
        return false;
    // The shell takes a list of names, each ended by a NUL, the list by a second one.
    source.push_back(L'\0');
    SHFILEOPSTRUCTW operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = source.c_str();
    operation.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    return SHFileOperationW(&operation) == 0 && !operation.fAnyOperationsAborted;
}

} // namespace platform::win
