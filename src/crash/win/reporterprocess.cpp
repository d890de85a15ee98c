#include "crash/win/reporterprocess.h"

namespace crash::win {
namespace {

std::size_t textLength(const wchar_t* text)
{
    std::size_t length = 0;
    while (text[length])
        ++length;
    return length;
}

// Units the quoted form of argument takes: backslashes are doubled where a quote follows them
// (an embedded one or the closing one), embedded quotes get a backslash.
std::size_t quotedLength(const wchar_t* argument)
{
    std::size_t length = 2;
    std::size_t backslashes = 0;
    for (const wchar_t* c = argument; *c; ++c) {
        if (*c == L'\\') {
            ++backslashes;
            ++length;
            continue;
        }
        if (*c == L'"')
            length += backslashes + 2;
        else
            ++length;
        backslashes = 0;
    }
    return length + backslashes;
}

wchar_t* putBackslashes(wchar_t* out, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        *out++ = L'\\';
    return out;
}

} // namespace

bool appendQuotedArgument(wchar_t* line, std::size_t capacity, const wchar_t* argument)
{
    const std::size_t used = textLength(line);
    const std::size_t separator = used > 0 ? 1 : 0;
    if (used + separator + quotedLength(argument) + 1 > capacity)
        return false;
    wchar_t* out = line + used;
    if (separator)
        *out++ = L' ';
    *out++ = L'"';
    std::size_t backslashes = 0;
    for (const wchar_t* c = argument; *c; ++c) {
        if (*c == L'\\') {
            ++backslashes;
            continue;
        }
        if (*c == L'"')
            out = putBackslashes(out, backslashes * 2 + 1);
        else
            out = putBackslashes(out, backslashes);
        backslashes = 0;
        *out++ = *c;
    }
    out = putBackslashes(out, backslashes * 2);
    *out++ = L'"';
    *out = L'\0';
    return true;
}

bool buildReporterCommandLine(wchar_t* line, std::size_t capacity, const wchar_t* reporterPath,
                              const wchar_t* dumpPath)
{
    if (capacity == 0)
        return false;
    line[0] = L'\0';
    if (appendQuotedArgument(line, capacity, reporterPath)
        && appendQuotedArgument(line, capacity, dumpPath))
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
