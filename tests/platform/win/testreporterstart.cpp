// The crash reporter is started with the dump path as one argument, blanks and all.
#include "win32test.h"

#include "crash/win/reporterprocess.h"

#include <shellapi.h>

namespace cw = crash::win;

namespace {

// The arguments Windows programs read back from a command line.
std::vector<std::wstring> parsedArguments(const wchar_t* line)
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(line, &count);
    // A null result from CommandLineToArgvW gives an empty vector, and the caller's size check
    // then fails.
    std::vector<std::wstring> parsed(arguments, arguments + (arguments ? count : 0));
    LocalFree(arguments);
    return parsed;
}

} // namespace

WIN32_TEST(quotedArgumentsReadBackUnchanged)
{
    // Each argument must come back as exactly the second of two parsed arguments. The cases are
    // blanks, a trailing backslash, two trailing backslashes, embedded quotes, a backslash before
    // a quote, and the empty string.
    const wchar_t* const arguments[] = {
        L"C:\\Program Files\\ZQA300\\1b4e28ba-2fa1-11d2-883f-0016d3cca427.dmp",
        L"C:\\plain.dmp",
        L"C:\\folder with blanks\\",
        L"ends in two backslashes\\\\",
        L"a \"quoted\" word",
        L"back\\\"slash quote",
        L"",
    };
    for (const wchar_t* argument : arguments) {
        // The buffer and the capacity passed with it are the same constant, so a build that
        // reports success has fitted the line and its NUL.
        wchar_t line[cw::kReporterCommandLineCapacity];
        CHECK(cw::buildReporterCommandLine(line, cw::kReporterCommandLineCapacity,
                                           L"C:\\Program Files\\ZQA300\\CrashReporter", argument));
        const std::vector<std::wstring> parsed = parsedArguments(line);
        CHECK_EQUAL(parsed.size(), size_t(2));
        CHECK_EQUAL(parsed[0], std::wstring(L"C:\\Program Files\\ZQA300\\CrashReporter"));
        CHECK_EQUAL(parsed[1], std::wstring(argument));
    }
}

WIN32_TEST(commandLineBeyondItsLimitIsRefused)
{
    // "C:\" plus capacity characters is already longer than the whole buffer, so any line built
    // from it overflows.
    const std::wstring longDump = L"C:\\" + std::wstring(cw::kReporterCommandLineCapacity, L'd');
    wchar_t line[cw::kReporterCommandLineCapacity];
    CHECK(!cw::buildReporterCommandLine(line, cw::kReporterCommandLineCapacity, L"C:\\r.exe",
                                        longDump.c_str()));
    // On refusal the buffer must hold an empty string, not a cut-off line.
    CHECK_EQUAL(std::wstring(line), std::wstring());
    // Exactly filling the buffer still fits: two quoted names, a blank and the NUL.
    wchar_t small[13];
    // Worked count: "\"r.e\"" is 5 characters, the blank 1 and "\"d.dm\"" 6, so 12 plus the NUL is
    // 13.
    CHECK(cw::buildReporterCommandLine(small, 13, L"r.e", L"d.dm"));
    CHECK_EQUAL(std::wstring(small), std::wstring(L"\"r.e\" \"d.dm\""));
    // With 12 units there is no room left for the NUL, so the same line is refused.
    CHECK(!cw::buildReporterCommandLine(small, 12, L"r.e", L"d.dm"));
    // startReporter passes the refusal on as this system error code.
    CHECK_EQUAL(cw::startReporter(L"C:\\r.exe", longDump.c_str()),
                DWORD(ERROR_FILENAME_EXCED_RANGE));
}

WIN32_TEST(reporterStartsWithTheDumpPathAsOneArgument)
{
    // A folder name with blanks makes the quoting matter for the real start as well.
    const std::wstring appDir = win32test::scratchFolder(L"crash app dir");
    CHECK(CopyFileW(win32test::programPath().c_str(), (appDir + L"\\CrashReporter.exe").c_str(),
                    FALSE));
    const std::wstring dump = appDir + L"\\1b4e28ba-2fa1-11d2-883f-0016d3cca427.dmp";
    const std::wstring record = appDir + L"\\arguments.txt";
    {
        // Only the start happens while the "record" job is set in the environment, so the copied
        // program records its arguments instead of running tests.
        win32test::ChildJob job(L"record:" + record);
        // Named as the crash handler names it: without ".exe".
        CHECK_EQUAL(cw::startReporter((appDir + L"\\CrashReporter").c_str(), dump.c_str()), 0ul);
    }
    // The record holds the arguments and then the "cwd:" line. Two lines therefore mean the dump
    // path arrived as one single argument.
    const std::vector<std::wstring> lines = win32test::recordedLines(record, 10000);
    CHECK_EQUAL(lines.size(), size_t(2));
    CHECK_EQUAL(lines[0], dump);
}

WIN32_TEST(missingReporterReportsTheSystemError)
{
    // The scratch folder is fresh and empty, so no reporter exists there and the start must fail
    // with the system's file-not-found code.
    const std::wstring appDir = win32test::scratchFolder(L"crash-missing");
    CHECK_EQUAL(cw::startReporter((appDir + L"\\CrashReporter").c_str(), L"C:\\x.dmp"),
                DWORD(ERROR_FILE_NOT_FOUND));
}
