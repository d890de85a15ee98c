// The Run key value "varodin" is written with the quoted path and " -autostart", then deleted.
#include "win32test.h"

#include "platform/win/runkeyautostart.h"

namespace pw = platform::win;

namespace {

// Fresh Wine prefixes have no Wow6432Node Run key; Windows always has one.
void ensureRunKeyExists()
{
    const pw::RunKeyValue& where = pw::autoStartValue();
    HKEY key = nullptr;
    if (RegCreateKeyExW(where.root, where.subKey, 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        win32test::skip("the Run key cannot be created here (no right to write below "
                        "HKEY_LOCAL_MACHINE)");
    RegCloseKey(key);
}

DWORD storedByteCount(const pw::RunKeyValue& where)
{
    HKEY key = nullptr;
    DWORD bytes = 0;
    if (RegOpenKeyExW(where.root, where.subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return 0;
    RegQueryValueExW(key, where.valueName, nullptr, nullptr, nullptr, &bytes);
    RegCloseKey(key);
    return bytes;
}

} // namespace

WIN32_TEST(autoStartValueIsWrittenQuotedAndDeleted)
{
    ensureRunKeyExists();
    const std::wstring command = pw::autoStartCommand(L"C:\\Program Files (x86)\\ZQA300\\velk.exe");
    CHECK_EQUAL(command, std::wstring(L"\"C:\\Program Files (x86)\\ZQA300\\velk.exe\" -autostart"));

    CHECK_EQUAL(pw::writeAutoStartValue(command), 0ul);
    CHECK_EQUAL(pw::readAutoStartValue().value_or(L"<none>"), command);
    // REG_SZ data with its terminating NUL.
    CHECK_EQUAL(storedByteCount(pw::autoStartValue()), DWORD((command.size() + 1) * 2));

    CHECK_EQUAL(pw::deleteAutoStartValue(), 0ul);
    CHECK(!pw::readAutoStartValue().has_value());
    // Deleting again finds nothing to delete, which is the state asked for.
    CHECK_EQUAL(pw::deleteAutoStartValue(), 0ul);
}

WIN32_TEST(autoStartValueIsNotWrittenWithoutItsKey)
{
    const pw::RunKeyValue missing = {HKEY_CURRENT_USER, L"Software\\ZQA300 test\\No such key",
                                     L"varodin"};
    CHECK(pw::writeAutoStartValue(L"\"C:\\velk.exe\" -autostart", missing) != 0);
    CHECK(pw::deleteAutoStartValue(missing) != 0);
    HKEY key = nullptr;
    // The key is never created on the way.
    CHECK_EQUAL(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\ZQA300 test", 0, KEY_READ, &key),
                LSTATUS(ERROR_FILE_NOT_FOUND));
}
