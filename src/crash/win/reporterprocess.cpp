#include "crash/win/reporterprocess.h"

#include "platform/win/commandlinequote.h"

namespace crash::win {

bool buildReporterCommandLine(wchar_t* line, std::size_t capacity, const wchar_t* reporterPath,
                              const wchar_t* dumpPath)
{
    if (capacity == 0)
        return false;
    line[0] = L'\0';
    if (platform::win::appendQuotedArgument(line, capacity, reporterPath)
        && platform::win::appendQuotedArgument(line, capacity, dumpPath))
        return true;
    line[0] = L'\0';
    return false;
}

DWORD startReporter(const wchar_t* reporterPath, const wchar_t* dumpPath)
{
    wchar_t commandLine[kReporterCommandLineCapacity];
    if (!buildReporterCommandLine(commandLine, kReporterCommandLineCapacity, reporterPath,
                                  dumpPath))
        return ERROR_FILENAME_EXCED_RANGE;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    // No application name: Windows takes the quoted first argument as the program, without a
    // search of other folders, and adds ".exe" where the name has no extension.
    if (!CreateProcessW(nullptr, commandLine, nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW | CREATE_DEFAULT_ERROR_MODE | DETACHED_PROCESS, nullptr,
                        nullptr, &startup, &started))
        return GetLastError();
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return 0;
}

} // namespace crash::win
