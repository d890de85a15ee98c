#include "platform/win/processwindowsearch.h"

namespace platform::win {
namespace {

struct Search {
    DWORD processId;
    const TitleMatcher& matches;
    HWND found = nullptr;
};

BOOL CALLBACK visitWindow(HWND window, LPARAM context)
{
    auto& search = *reinterpret_cast<Search*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search.processId)
        return TRUE;
    wchar_t title[1024] = {};
    const int length = GetWindowTextW(window, title, 1024);
    if (length <= 0 || !search.matches(std::wstring(title, size_t(length))))
        return TRUE;
    search.found = window;
    return FALSE;
}

} // namespace

HWND findWindowOfProcess(DWORD processId, const TitleMatcher& matches)
{
    if (processId == 0 || !matches)
        return nullptr;
    Search search{processId, matches};
    EnumWindows(&visitWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool activateWindowOfProcess(DWORD processId, const TitleMatcher& matches)
{
    HWND window = findWindowOfProcess(processId, matches);
    if (!window)
        return false;
    SetForegroundWindow(window);
    SetFocus(window);
    return true;
}

} // namespace platform::win
