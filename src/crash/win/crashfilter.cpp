#include "crash/win/crashfilter.h"

#include "crash/minidumpformat.h"
#include "crash/win/reporterprocess.h"

#include <windows.h>
#include <dbghelp.h>
#include <objbase.h>

#include <atomic>
#include <cwchar>

namespace crash::win {
namespace {

constexpr std::size_t kPathCapacity = MAX_PATH * 4;
constexpr std::size_t kAnnotationCapacity = 4096;

// The longest wait of a crashed thread for its dump and the reporter start.
constexpr DWORD kHandlingTimeoutMs = 60000;

// Everything the filter needs, prepared at installation. The dump is written by a thread of
// its own, started then: a thread cannot reliably write a dump of itself (dbghelp suspends
// and walks the threads it writes).
struct CrashState {
    wchar_t dumpFolder[kPathCapacity];
    wchar_t reporterPath[kPathCapacity];
    char annotations[kAnnotationCapacity];
    ULONG annotationSize;
    wchar_t dumpPath[kPathCapacity + kDumpNameLength + 2];
    HANDLE crashed;  // set by the filter
    HANDLE handled;  // set by the dump thread once the reporter was started
    EXCEPTION_POINTERS* exception;
    DWORD crashedThreadId;
};

CrashState state;
std::atomic<bool> installed{false};
// Only the first crashing thread writes a dump; later ones wait for the process to end.
std::atomic<bool> handling{false};

bool copyText(wchar_t* target, std::size_t capacity, const std::wstring& text)
{
    if (text.empty() || text.size() >= capacity)
        return false;
    wcscpy(target, text.c_str());
    return true;
}

void writeHex(wchar_t*& out, unsigned long long value, int digits)
{
    static const wchar_t kDigits[] = L"0123456789abcdef";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        *out++ = kDigits[(value >> shift) & 0xF];
}

bool writeDump(const wchar_t* path, EXCEPTION_POINTERS* exception, DWORD threadId)
{
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    MINIDUMP_EXCEPTION_INFORMATION exceptionInfo = {threadId, exception, FALSE};
    MINIDUMP_USER_STREAM annotationStream = {mdmp::kAnnotationStream, state.annotationSize,
                                             state.annotations};
    MINIDUMP_USER_STREAM_INFORMATION userStreams = {state.annotationSize > 0 ? 1u : 0u,
                                                    &annotationStream};
    const BOOL written =
        MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal,
                          exception ? &exceptionInfo : nullptr, &userStreams, nullptr);
    CloseHandle(file);
    return written != FALSE;
}

DWORD WINAPI dumpThread(void*)
{
    WaitForSingleObject(state.crashed, INFINITE);
    wchar_t name[kDumpNameLength + 1];
    if (!newDumpName(name))
        wcscpy(name, L"crash.dmp");
    wcscpy(state.dumpPath, state.dumpFolder);
    wcscat(state.dumpPath, L"\\");
    wcscat(state.dumpPath, name);
    // The reporter starts also when the dump could not be written: it reports the missing file.
    writeDump(state.dumpPath, state.exception, state.crashedThreadId);
    startReporter(state.reporterPath, state.dumpPath);
    SetEvent(state.handled);
    return 0;
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* exception)
{
    if (handling.exchange(true)) {
        // Another thread crashed first; the process ends once that one is handled.
        Sleep(INFINITE);
        return EXCEPTION_EXECUTE_HANDLER;
    }
    state.exception = exception;
    state.crashedThreadId = GetCurrentThreadId();
    SetEvent(state.crashed);
    WaitForSingleObject(state.handled, kHandlingTimeoutMs);
    // Handled: the process ends with the exception code, without the system's error report.
    return EXCEPTION_EXECUTE_HANDLER;
}

bool startDumpThread()
{
    state.crashed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    state.handled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!state.crashed || !state.handled)
        return false;
    HANDLE thread = CreateThread(nullptr, 0, &dumpThread, nullptr, 0, nullptr);
    if (!thread)
        return false;
    CloseHandle(thread);
    return true;
}

} // namespace

bool newDumpName(wchar_t* name)
{
    GUID id;
    if (FAILED(CoCreateGuid(&id)))
        return false;
    wchar_t* out = name;
    writeHex(out, id.Data1, 8);
    *out++ = L'-';
    writeHex(out, id.Data2, 4);
    *out++ = L'-';
    writeHex(out, id.Data3, 4);
    *out++ = L'-';
    for (int i = 0; i < 8; ++i) {
        if (i == 2)
            *out++ = L'-';
        writeHex(out, id.Data4[i], 2);
    }
    wcscpy(out, L".dmp");
    return true;
}

bool installCrashFilter(const std::wstring& dumpFolder, const std::wstring& reporterPath,
                        const std::string& annotations)
{
    if (installed.load() || annotations.size() > kAnnotationCapacity)
        return false;
    if (!copyText(state.dumpFolder, kPathCapacity, dumpFolder)
        || !copyText(state.reporterPath, kPathCapacity, reporterPath))
        return false;
    annotations.copy(state.annotations, annotations.size());
    state.annotationSize = ULONG(annotations.size());
    if (!startDumpThread())
        return false;
    // The dump needs the module list, not the modules' symbols. A dbghelp that meets the
    // process for the first time inside MiniDumpWriteDump loads every module with its debug
    // information first (Wine's took 50 s here); met now, without loading modules, it does not.
    SymSetOptions(SymGetOptions() | SYMOPT_DEFERRED_LOADS);
    SymInitializeW(GetCurrentProcess(), nullptr, FALSE);
    installed = true;
    SetUnhandledExceptionFilter(&onUnhandledException);
    return true;
}

bool crashFilterInstalled()
{
    return installed.load();
}

} // namespace crash::win
