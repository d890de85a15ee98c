#pragma once
// Finds another process's top-level window and brings it to the foreground.

#include <windows.h>

#include <functional>
#include <string>

namespace platform::win {

using TitleMatcher = std::function<bool(const std::wstring& title)>;

// The first top-level window (EnumWindows order) of processId whose title, at most 1023
// characters and not empty, satisfies matches.
HWND findWindowOfProcess(DWORD processId, const TitleMatcher& matches);

// That window brought to the foreground (SetForegroundWindow) and given the keyboard focus
// (SetFocus); false when there is none.
bool activateWindowOfProcess(DWORD processId, const TitleMatcher& matches);

} // namespace platform::win
