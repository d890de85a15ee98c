// The updater is started through the shell with "-update" in the application folder, with the
// default verb or, when the installed updater could not be replaced, with "runas".
#include "win32test.h"

#include "platform/win/commandlinequote.h"
#include "platform/win/shellstart.h"

#include <shellapi.h>

namespace pw = platform::win;

namespace {

// Starts a copy of this program as "Updater.exe" of a fresh folder, by the name given relative
// to that folder, and returns what it recorded: its arguments, then "cwd:<folder>".
std::vector<std::wstring> startRecordingUpdater(const wchar_t* folderName, const wchar_t* name,
                                                const std::wstring& parameters, bool elevated,
                                                std::wstring& appDir)
{
    appDir = win32test::scratchFolder(folderName);
    CHECK(CopyFileW(win32test::programPath().c_str(), (appDir + L"\\Updater.exe").c_str(), FALSE));
    const std::wstring record = appDir + L"\\arguments.txt";
    long long result = 0;
    {
        win32test::ChildJob job(L"record:" + record);
        result = pw::startThroughShell({appDir + L"\\" + name, parameters, appDir, elevated});
    }
    CHECK(pw::shellStartSucceeded(result));
    return win32test::recordedLines(record, 10000);
}

void checkStartedUpdater(bool elevated)
{
    std::wstring appDir;
    const std::vector<std::wstring> lines = startRecordingUpdater(
        elevated ? L"shell-runas" : L"shell-open", L"Updater.exe", L"-update", elevated, appDir);
    CHECK_EQUAL(lines.size(), size_t(2));
    CHECK_EQUAL(lines[0], std::wstring(L"-update"));
    CHECK_EQUAL(lines[1], L"cwd:" + appDir);
}

} // namespace

WIN32_TEST(updaterStartsThroughTheShell)
{
    checkStartedUpdater(false);
}

WIN32_TEST(updaterStartsThroughTheShellWithElevation)
{
    checkStartedUpdater(true);
}

// Plain arguments go to the shell as they are ("-update"), the others quoted by the rules the
// started program reads them back with.
WIN32_TEST(argumentsAreQuotedOnlyWhereTheyNeedIt)
{
    CHECK_EQUAL(pw::quotedArguments({}), std::wstring());
    CHECK_EQUAL(pw::quotedArguments({L"-update"}), std::wstring(L"-update"));
    CHECK_EQUAL(pw::quotedArguments({L"-update", L"C:\\plain\\", L"C:\\with blank\\", L"",
                                     L"tab\there", L"say \"hi\""}),
                std::wstring(L"-update C:\\plain\\ \"C:\\with blank\\\\\" \"\" \"tab\there\" "
                             L"\"say \\\"hi\\\"\""));
}

// The program names its programs without ".exe"; arguments are quoted one by one, so blanks,
// quotes and trailing backslashes arrive as given.
WIN32_TEST(programWithoutExtensionGetsItsQuotedArguments)
{
    const std::vector<std::wstring> arguments = {
        L"-update", L"C:\\plain\\", L"C:\\folder with blanks\\", L"a \"quoted\" word",
        L"back\\\"slash", L""};
    std::wstring appDir;
    const std::vector<std::wstring> lines = startRecordingUpdater(
        L"shell-arguments", L"Updater", pw::quotedArguments(arguments), false, appDir);
    CHECK_EQUAL(lines.size(), arguments.size() + 1);
    for (size_t i = 0; i < arguments.size(); ++i)
        CHECK_EQUAL(lines[i], arguments[i]);
    CHECK_EQUAL(lines.back(), L"cwd:" + appDir);
}

WIN32_TEST(missingUpdaterReportsTheShellError)
{
    const std::wstring appDir = win32test::scratchFolder(L"shell-missing");
    const long long result = pw::startThroughShell({appDir + L"\\Updater", L"-update", appDir});
    // The shell's code for a missing file, which the log line carries.
    CHECK_EQUAL(result, (long long)SE_ERR_FNF);
}
