/*
 * Looks up the user's documents folder through the shell, creating it when it is missing.
 */
#include "platform/win/documentsfolder.h"

#include <windows.h>
#include <shlobj.h>

namespace platform::win {

std::wstring documentsFolder()
{
    wchar_t path[MAX_PATH] = {};
    // A failure yields an empty string rather than a partial path.
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr,
                                SHGFP_TYPE_CURRENT, path)))
        return std::wstring();
    return std::wstring(path);
}

} // namespace platform::win
