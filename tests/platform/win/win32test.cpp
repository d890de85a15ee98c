/*
 * Runs self-registering test cases and, in copies of the program started by tests, a single child
 * job named in an environment variable. Test files register cases and jobs by name from static
 * initialisers into maps held in function-local statics. runTests later walks the case map in name
 * order. Failures and skips end a case by throwing, and runTests catches them and prints the
 * result and any notes. Children started while a ChildJob lives inherit the variable, so
 * runChildJob routes them to "record" or "wait". recordedLines then pumps messages until the
 * record file appears.
 */
#include "win32test.h"

#include <shellapi.h>

#include <cstdio>
#include <algorithm>
#include <map>

namespace win32test {
namespace {

// Thrown by fail and skip and caught only in runTests, which prints the carried text.
struct CaseFailed {
    std::string message;
};
struct CaseSkipped {
    std::string reason;
};

// A function-local static is built on first use, so registrations from other files' static
// initialisers find the map whatever order those files are initialised in. The map also makes
// cases run in name order.
std::map<std::string, TestFunction>& registry()
{
    static std::map<std::string, TestFunction> cases;
    return cases;
}

std::map<std::wstring, ChildJobFunction>& childJobs()
{
    static std::map<std::wstring, ChildJobFunction> jobs;
    return jobs;
}

std::vector<std::string>& caseNotes()
{
    static std::vector<std::string> notes;
    return notes;
}

std::wstring wide(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    // The first call with no output buffer returns the needed length, and the second converts into
    // a string of that size. Empty input returns early because a zero length makes the call fail.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring result(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), result.data(), length);
    return result;
}

std::wstring environmentValue(const wchar_t* name)
{
    wchar_t value[4096] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, 4096);
    // A missing variable returns 0, and one too long for the buffer returns its required size of
    // 4096 or more. Both give an empty string.
    return length > 0 && length < 4096 ? std::wstring(value, length) : std::wstring();
}

void removeTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW entry;
    // Depth-first: files are deleted and subfolders emptied before the folder itself is removed.
    // Every failure is ignored, and a folder that does not exist only makes the final removal
    // fail.
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = folder + L"\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

int waitFor(const std::wstring& milliseconds)
{
    // _wtoi gives 0 for text that is not a number, which makes this a zero-length sleep.
    Sleep(DWORD(_wtoi(milliseconds.c_str())));
    return 0;
}

int recordArguments(const std::wstring& file)
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::string content;
    // Index 0 is the program name and is skipped. If parsing fails the loop does not run and only
    // the "cwd:" line is written.
    for (int i = 1; arguments && i < count; ++i)
        content += narrow(arguments[i]) + "\n";
    LocalFree(arguments);
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    content += "cwd:" + narrow(folder) + "\n";
    // The content is written under a temporary name and then renamed. So recordedLines, which
    // waits only for the file to exist, never reads half of it. MoveFileW will not replace an
    // existing file, which is why it relies on the scratch folder being emptied first.
    const std::wstring partial = file + L".partial";
    if (!writeTextFile(partial, content) || !MoveFileW(partial.c_str(), file.c_str()))
        return 1;
    return 0;
}

} // namespace

Registration::Registration(const char* name, TestFunction function)
{
    // A second case under the same name replaces the first.
    registry()[name] = function;
}

void fail(const std::string& message, const char* file, int line)
{
    const std::string path = file;
    // This cuts the directory off __FILE__. With no separator, npos + 1 wraps to 0 and the whole
    // name is kept.
    const std::string base = path.substr(path.find_last_of("/\\") + 1);
    throw CaseFailed{message + " (" + base + ":" + std::to_string(line) + ")"};
}

void skip(const std::string& reason)
{
    throw CaseSkipped{reason};
}

void note(const std::string& text)
{
    caseNotes().push_back(text);
}

std::string narrow(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string result(size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), result.data(), length, nullptr,
                        nullptr);
    return result;
}

bool underWine()
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // Wine's ntdll exports wine_get_version and Windows' does not.
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs,
               const std::function<void(const MSG&)>& seen)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        MSG message;
        // All queued messages are drained before done() is tested. So done() runs at least once
        // even with a zero timeout, and it sees the effects of those messages.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (seen)
                seen(message);
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (done())
            return true;
        if (GetTickCount64() >= deadline)
            return false;
        // This sleeps up to 10 ms, or less if input arrives, before draining and testing again.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

std::wstring programPath()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

std::wstring scratchFolder(const std::wstring& name)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // The long form: paths that Windows reports for files below it (process images) are long.
    wchar_t longTemp[MAX_PATH] = {};
    // If the long form cannot be had, the short path is used as given.
    if (GetLongPathNameW(temp, longTemp, MAX_PATH) == 0)
        wcscpy(longTemp, temp);
    const std::wstring root = std::wstring(longTemp) + L"zqa-win32test";
    CreateDirectoryW(root.c_str(), nullptr);
    const std::wstring folder = root + L"\\" + name;
    // The named folder is removed and made again, so each caller starts with an empty folder.
    removeTree(folder);
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

bool writeTextFile(const std::wstring& path, const std::string& content)
{
    // CREATE_ALWAYS replaces any existing file. A short write counts as failure.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, content.data(), DWORD(content.size()), &written, nullptr)
                    && written == content.size();
    CloseHandle(file);
    return ok;
}

std::string readTextFile(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // A missing file and an empty file both give an empty string.
    if (file == INVALID_HANDLE_VALUE)
        return std::string();
    std::string content;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        content.append(buffer, got);
    CloseHandle(file);
    return content;
}

std::vector<std::wstring> folderEntries(const std::wstring& folder, const std::wstring& pattern)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder + L"\\" + pattern).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return names;
}

bool fileExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool folderExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

ChildJobRegistration::ChildJobRegistration(const wchar_t* name, ChildJobFunction function)
{
    childJobs()[name] = function;
}

// The two built-in jobs register here, next to the map they go into.
static const ChildJobRegistration recordJob(L"record", &recordArguments);
static const ChildJobRegistration waitJob(L"wait", &waitFor);

bool runChildJob(int& exitCode)
{
    const std::wstring job = environmentValue(kChildJobVariable);
    // The split is at the first colon, so "record:C:\x\a.txt" gives the job "record" and the
    // argument "C:\x\a.txt". With no variable there is no colon, and the program runs its tests.
    const size_t colon = job.find(L':');
    if (colon == std::wstring::npos)
        return false;
    const auto found = childJobs().find(job.substr(0, colon));
    if (found == childJobs().end())
        return false;
    exitCode = found->second(job.substr(colon + 1));
    return true;
}

std::vector<std::wstring> recordedLines(const std::wstring& file, DWORD timeoutMs)
{
    // If the file never appears within the timeout, the result is empty and the caller's
    // line-count check fails.
    if (!pumpUntil([&] { return fileExists(file); }, timeoutMs))
        return {};
    std::vector<std::wstring> lines;
    std::istringstream content(readTextFile(file));
    for (std::string line; std::getline(content, line);)
        lines.push_back(wide(line));
    return lines;
}

ChildJob::ChildJob(const std::wstring& job)
{
    // This sets the variable in this process's environment, which children started without their
    // own environment block inherit.
    SetEnvironmentVariableW(kChildJobVariable, job.c_str());
}

ChildJob::~ChildJob()
{
    // Passing null removes the variable, so processes started later run tests again.
    SetEnvironmentVariableW(kChildJobVariable, nullptr);
}

int runTests(const std::vector<std::string>& selected)
{
    int passed = 0;
    int failed = 0;
    int skipped = 0;
    for (const auto& [name, function] : registry()) {
        // An empty selection runs every case.
        if (!selected.empty() && std::find(selected.begin(), selected.end(), name) == selected.end())
            continue;
        // Notes are cleared for each case, so only this case's notes are printed under its result
        // line.
        caseNotes().clear();
        std::string outcome = "PASS";
        std::string detail;
        const ULONGLONG started = GetTickCount64();
        try {
            function();
            ++passed;
        } catch (const CaseFailed& failure) {
            outcome = "FAIL";
            detail = failure.message;
            ++failed;
        } catch (const CaseSkipped& skipping) {
            outcome = "SKIP";
            detail = skipping.reason;
            ++skipped;
        }
        std::printf("%s %s (%llu ms)%s%s\n", outcome.c_str(), name.c_str(),
                    GetTickCount64() - started, detail.empty() ? "" : ": ", detail.c_str());
        for (const std::string& text : caseNotes())
            std::printf("     note: %s\n", text.c_str());
        std::fflush(stdout);
    }
    std::printf("%d passed, %d failed, %d skipped\n", passed, failed, skipped);
    // The failure count becomes the program's exit code.
    return failed;
}

} // namespace win32test
