#pragma once
// A small test harness for the Win32 cores: no Qt exists for the cross build. Test cases
// register themselves; a failed check ends its case; a case may skip with a reason or add a
// note (for what Wine does differently from Windows). The program prints one line per case and
// the closing line "N passed, N failed", and exits with the number of failed cases.

#include <windows.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace win32test {

using TestFunction = void (*)();

struct Registration {
    Registration(const char* name, TestFunction function);
};

[[noreturn]] void fail(const std::string& message, const char* file, int line);
[[noreturn]] void skip(const std::string& reason);
void note(const std::string& text);

std::string narrow(const std::wstring& text);
inline std::string describe(const std::wstring& value) { return '"' + narrow(value) + '"'; }
inline std::string describe(const wchar_t* value) { return describe(std::wstring(value)); }
inline std::string describe(const std::string& value) { return '"' + value + '"'; }
inline std::string describe(bool value) { return value ? "true" : "false"; }
template <typename T> std::string describe(const T& value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

template <typename A, typename B>
void checkEqual(const A& actual, const B& expected, const char* expression, const char* file,
                int line)
{
    if (!(actual == expected))
        fail(std::string(expression) + ": got " + describe(actual) + ", expected "
                 + describe(expected),
             file, line);
}

// True when the program runs under Wine rather than Windows.
bool underWine();

// Pumps the calling thread's messages until done() holds or timeoutMs has passed; each message
// is shown to seen() before it is dispatched.
bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs,
               const std::function<void(const MSG&)>& seen = {});

// This program's path, and a fresh folder of its own below the temporary folder (emptied first).
std::wstring programPath();
std::wstring scratchFolder(const std::wstring& name);
bool writeTextFile(const std::wstring& path, const std::string& content);
std::string readTextFile(const std::wstring& path);
bool fileExists(const std::wstring& path);
// The names in folder matching pattern ("*.dmp"), without "." and "..".
std::vector<std::wstring> folderEntries(const std::wstring& folder,
                                        const std::wstring& pattern = L"*");
bool folderExists(const std::wstring& path);

// Copies of this program started by a test do one job instead of running tests: the
// environment variable below holds the job. "record:<file>" writes the arguments after the
// program name and the working folder, one per line in UTF-8, to <file> (written to a temporary
// name and then renamed, so a reader never sees half of it); "wait:<ms>" waits that long.
constexpr wchar_t kChildJobVariable[] = L"ZQA_WIN32TEST_JOB";
// Runs the job and returns true when this process is such a copy.
bool runChildJob(int& exitCode);

// Further jobs, "<name>:<argument>", registered by the test files that need them.
using ChildJobFunction = int (*)(const std::wstring& argument);
struct ChildJobRegistration {
    ChildJobRegistration(const wchar_t* name, ChildJobFunction function);
};
// The lines a "record:" child wrote, once the file exists (waits up to timeoutMs).
std::vector<std::wstring> recordedLines(const std::wstring& file, DWORD timeoutMs);

// Sets kChildJobVariable for processes started while it lives.
class ChildJob {
public:
    explicit ChildJob(const std::wstring& job);
    ~ChildJob();
    ChildJob(const ChildJob&) = delete;
    ChildJob& operator=(const ChildJob&) = delete;
};

int runTests(const std::vector<std::string>& selected);

} // namespace win32test

#define WIN32_TEST(name)                                                                       \
    static void name();                                                                        \
    static const win32test::Registration registration_##name(#name, &name);                   \
    static void name()

#define CHECK(condition)                                                                       \
    do {                                                                                       \
        if (!(condition))                                                                      \
            win32test::fail("check failed: " #condition, __FILE__, __LINE__);               \
    } while (false)

#define CHECK_EQUAL(actual, expected)                                                          \
    win32test::checkEqual((actual), (expected), #actual " == " #expected, __FILE__, __LINE__)
