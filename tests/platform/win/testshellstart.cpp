// The updater is started through the shell with "-update" in the application folder, with the
// default verb or, when the installed updater could not be replaced, with "runas".
#include "win32test.h"

#include "platform/win/shellstart.h"

namespace pw = platform::win;

namespace {

void checkStartedUpdater(bool elevated)
{
    const std::wstring appDir =
        win32test::scratchFolder(elevated ? L"shell-runas" : L"shell-open");
    const std::wstring updater = appDir + L"\\Updater.exe";
    CHECK(CopyFileW(win32test::programPath().c_str(), updater.c_str(), FALSE));
    const std::wstring record = appDir + L"\\arguments.txt";

    long long result = 0;
    {
        win32test::ChildJob job(L"record:" + record);
        result = pw::startThroughShell({updater, L"-update", appDir, elevated});
    }
    CHECK(pw::shellStartSucceeded(result));
    const std::vector<std::wstring> lines = win32test::recordedLines(record, 10000);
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

WIN32_TEST(missingUpdaterReportsTheShellError)
{
    const std::wstring appDir = win32test::scratchFolder(L"shell-missing");
    const long long result = pw::startThroughShell({appDir + L"\\Updater.exe", L"-update", appDir});
    CHECK(!pw::shellStartSucceeded(result));
}
