/*
 * Reads, writes and deletes the auto-start string value in the Run key. Each operation opens the
 * key afresh through OpenKey, with only the access it needs, and closes it when the function
 * returns. No operation creates the key. Writing and deleting return Win32 codes, while reading
 * turns every failure into an empty optional.
 */
#include "platform/win/runkeyautostart.h"

#include <vector>

namespace platform::win {
namespace {

// Holds a registry key opened for one function's scope. It closes the key only when the open
// succeeded, so a failed open leaves nothing to close.
class OpenKey {
public:
    OpenKey(const RunKeyValue& where, REGSAM access)
        : status(RegOpenKeyExW(where.root, where.subKey, 0, access, &key))
    {
    }
    // Declared first: the constructor's open writes it before status is set.
    HKEY key = nullptr;
    ~OpenKey()
    {
        if (status == ERROR_SUCCESS)
            RegCloseKey(key);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    const LSTATUS status;
};

} // namespace

const RunKeyValue& autoStartValue()
{
    static const RunKeyValue value = {
        HKEY_LOCAL_MACHINE, L"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run",
        L"varodin"};
    return value;
}

std::wstring autoStartCommand(const std::wstring& nativeExecutablePath)
{
    // The quotes keep a path with blanks as one argument. For example, C:\Program Files\app.exe
    // gives "C:\Program Files\app.exe" -autostart.
    return L"\"" + nativeExecutablePath + L"\" -autostart";
}

DWORD writeAutoStartValue(const std::wstring& command, const RunKeyValue& where)
{
    OpenKey run(where, KEY_SET_VALUE);
    if (run.status != ERROR_SUCCESS)
        return DWORD(run.status);
    // REG_SZ data includes the terminating NUL.
    const DWORD bytes = DWORD((command.size() + 1) * sizeof(wchar_t));
    // Any data already under the value name is overwritten.
    return DWORD(RegSetValueExW(run.key, where.valueName, 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(command.c_str()), bytes));
}

DWORD deleteAutoStartValue(const RunKeyValue& where)
{
    OpenKey run(where, KEY_SET_VALUE);
    if (run.status != ERROR_SUCCESS)
        return DWORD(run.status);
    const LSTATUS status = RegDeleteValueW(run.key, where.valueName);
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : DWORD(status);
}

std::optional<std::wstring> readAutoStartValue(const RunKeyValue& where)
{
    OpenKey run(where, KEY_QUERY_VALUE);
    if (run.status != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0;
    DWORD bytes = 0;
    // The first call asks only for the type and the size in bytes. A value of any other type,
    // REG_EXPAND_SZ included, is refused here.
    if (RegQueryValueExW(run.key, where.valueName, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS
        || type != REG_SZ)
        return std::nullopt;
    // The buffer has one element more than the byte count needs. For example, 10 bytes give 5
    // characters plus one zero, so a value stored without a NUL still ends in one.
    std::vector<wchar_t> data(bytes / sizeof(wchar_t) + 1, L'\0');
    // bytes still holds the size from the first call. If the value grew between the two calls,
    // this call fails and nothing is returned.
    if (RegQueryValueExW(run.key, where.valueName, nullptr, &type,
                         reinterpret_cast<BYTE*>(data.data()), &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    // Registry strings need not end in a NUL; the extra element above provides one.
    return std::wstring(data.data());
}

} // namespace platform::win
