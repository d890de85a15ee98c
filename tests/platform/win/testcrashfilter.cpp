// A crashing process leaves "<guid>.dmp" in the dump folder and starts the reporter with the
// dump's path. The crash happens in a copy of this program started for it.
#include "win32test.h"

#include "crash/minidumpformat.h"
#include "crash/win/crashfilter.h"

#include <cstring>
#include <cwctype>

namespace cw = crash::win;

namespace {

// These annotations are handed to the filter and must come back byte for byte from the dump's
// annotation stream.
constexpr char kAnnotations[] = "program=velk\nversion=1.0.0\n";

// The child: installs the filter with itself as the reporter (which then records its
// arguments) and dereferences a null pointer.
int crashWithFilter(const std::wstring& dumpFolder)
{
    // Return codes 2, 3 and 4 keep setup failures and a write that did not crash apart from the
    // access violation the parent expects.
    if (!cw::installCrashFilter(dumpFolder, win32test::programPath(), kAnnotations))
        return 2;
    if (cw::installCrashFilter(dumpFolder, win32test::programPath(), kAnnotations))
        return 3; // a second installation must be refused
    // The reporter job is set only after both installations succeed, just before the crash, and
    // points the record at the dump folder the parent reads afterwards.
    const std::wstring record = L"record:" + dumpFolder + L"\\reporter.txt";
    SetEnvironmentVariableW(win32test::kChildJobVariable, record.c_str());
    // Through a volatile pointer the null write cannot be dropped by the compiler.
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return 4;
}
// Registered under the name "crash", so a child started with the job "crash:<folder>" runs
// crashWithFilter with that folder.
const win32test::ChildJobRegistration crashJob(L"crash", &crashWithFilter);

// A dump name is 36 characters of GUID text followed by ".dmp": dashes at places 8, 13, 18 and 23
// and otherwise digits or lowercase a to f, so uppercase hex is refused.
bool isDumpName(const std::wstring& name)
{
    if (name.size() != cw::kDumpNameLength || name.substr(36) != L".dmp")
        return false;
    for (size_t i = 0; i < 36; ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? name[i] != L'-' : !(std::iswdigit(name[i]) || (name[i] >= L'a' && name[i] <= L'f')))
            return false;
    }
    return true;
}

// The text of the annotation stream, found through the dump's stream directory.
std::string annotationsOf(const std::string& dump)
{
    crash::mdmp::Header header;
    // A dump shorter than its header has no directory and yields an empty string; the memcpy
    // copies out of bytes that may not be aligned.
    if (dump.size() < sizeof header)
        return std::string();
    std::memcpy(&header, dump.data(), sizeof header);
    for (uint32_t i = 0; i < header.numberOfStreams; ++i) {
        crash::mdmp::DirectoryEntry entry;
        // Entry i lies at the directory offset plus i entry sizes; a directory running past the
        // end of the dump stops the search.
        const size_t at = header.streamDirectoryRva + i * sizeof entry;
        if (at + sizeof entry > dump.size())
            break;
        std::memcpy(&entry, dump.data() + at, sizeof entry);
        if (entry.streamType == crash::mdmp::kAnnotationStream
            && entry.location.rva + entry.location.dataSize <= dump.size())
            return dump.substr(entry.location.rva, entry.location.dataSize);
    }
    return std::string();
}

} // namespace

WIN32_TEST(dumpNamesAreFreshGuids)
{
    // One character more than the name length holds the terminating NUL.
    wchar_t first[cw::kDumpNameLength + 1];
    wchar_t second[cw::kDumpNameLength + 1];
    CHECK(cw::newDumpName(first));
    CHECK(cw::newDumpName(second));
    CHECK(isDumpName(first));
    CHECK(isDumpName(second));
    CHECK(std::wstring(first) != std::wstring(second));
}

WIN32_TEST(crashWritesADumpAndStartsTheReporter)
{
    const std::wstring folder = win32test::scratchFolder(L"crash dumps");
    // The child is a plain copy of this program; its task comes from the ChildJob, which exists
    // only around the CreateProcessW call.
    std::wstring commandLine = L"\"" + win32test::programPath() + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    {
        win32test::ChildJob job(L"crash:" + folder);
        // CREATE_DEFAULT_ERROR_MODE keeps the child from inheriting this process's error mode.
        CHECK(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                             CREATE_DEFAULT_ERROR_MODE, nullptr, nullptr, &startup, &started));
    }
    CloseHandle(started.hThread);
    const DWORD waited = WaitForSingleObject(started.hProcess, 20000);
    DWORD exitCode = 0;
    GetExitCodeProcess(started.hProcess, &exitCode);
    CloseHandle(started.hProcess);
    // The exit code must be the access violation itself, not 2, 3 or 4 from crashWithFilter.
    CHECK_EQUAL(waited, DWORD(WAIT_OBJECT_0));
    CHECK_EQUAL(exitCode, DWORD(EXCEPTION_ACCESS_VIOLATION));

    // Exactly one dump is expected, named as a fresh GUID.
    const std::vector<std::wstring> dumps = win32test::folderEntries(folder, L"*.dmp");
    CHECK_EQUAL(dumps.size(), size_t(1));
    CHECK(isDumpName(dumps[0]));
    const std::wstring dumpPath = folder + L"\\" + dumps[0];
    const std::string dump = win32test::readTextFile(dumpPath);
    // Every minidump begins with the signature "MDMP".
    CHECK(dump.compare(0, 4, "MDMP") == 0);
    CHECK_EQUAL(annotationsOf(dump), std::string(kAnnotations));

    // The reporter records two lines, and the first must be the full path of the dump.
    const std::vector<std::wstring> lines = win32test::recordedLines(folder + L"\\reporter.txt", 10000);
    CHECK_EQUAL(lines.size(), size_t(2));
    CHECK_EQUAL(lines[0], dumpPath);
}
