#pragma once
// Start at logon through the machine-wide Run key: a string value "varodin" whose data starts
// the program with "-autostart".

#include <windows.h>

#include <optional>
#include <string>

namespace platform::win {

struct RunKeyValue {
    HKEY root;
    const wchar_t* subKey;
    const wchar_t* valueName;
};

// HKEY_LOCAL_MACHINE\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Run, value "varodin".
const RunKeyValue& autoStartValue();

// The value's data for an executable path in native form: the path in double quotes, a blank
// and "-autostart".
std::wstring autoStartCommand(const std::wstring& nativeExecutablePath);

// Both open the existing key for setting values and never create it: without the key, or
// without the right to write below it, auto-start stays as it was. Return 0 or the error code.
DWORD writeAutoStartValue(const std::wstring& command, const RunKeyValue& where = autoStartValue());
// Deleting a value that is not there counts as done.
DWORD deleteAutoStartValue(const RunKeyValue& where = autoStartValue());

// The value's data; nothing when the key or the value is missing or is not a string.
std::optional<std::wstring> readAutoStartValue(const RunKeyValue& where = autoStartValue());

} // namespace platform::win
