#include "platform/win/shellstart.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdint>

namespace platform::win {
namespace {

// The program's own names carry no ".exe" (the same names serve every platform); the shell
// gets the file's real name instead of being left to guess it.
std::wstring withProgramExtension(const std::wstring& program)
{
    const size_t nameStart = program.find_last_of(L"\\/");
    const size_t dot = program.find_last_of(L'.');
    const bool hasExtension =
        dot != std::wstring::npos && (nameStart == std::wstring::npos || dot > nameStart);
    return hasExtension ? program : program + L".exe";
}

// The shell may hand the start to extensions that need COM on the calling thread; this start
// can come after the program's own COM use has ended (at exit).
class ComForThisCall {
public:
    ComForThisCall()
        : initialised(SUCCEEDED(
            CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)))
    {
    }
    ~ComForThisCall()
    {
        if (initialised)
            CoUninitialize();
    }
    ComForThisCall(const ComForThisCall&) = delete;
    ComForThisCall& operator=(const ComForThisCall&) = delete;

private:
    const bool initialised;
};

// The shell's own codes that are no system error codes.
const wchar_t* shellErrorText(long long result)
{
    switch (result) {
    case 0: return L"out of memory or resources";
    case SE_ERR_SHARE: return L"sharing violation";
    case SE_ERR_ASSOCINCOMPLETE: return L"incomplete file association";
    case SE_ERR_DDETIMEOUT: return L"DDE time-out";
    case SE_ERR_DDEFAIL: return L"DDE transaction failed";
    case SE_ERR_DDEBUSY: return L"DDE busy";
    case SE_ERR_NOASSOC: return L"no program is associated with the file";
    case SE_ERR_DLLNOTFOUND: return L"a required library was not found";
    default: return nullptr;
    }
}

std::wstring systemErrorText(DWORD code)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring result = length > 0 ? std::wstring(text, length) : std::wstring();
    LocalFree(text);
    while (!result.empty() && (result.back() == L'\n' || result.back() == L'\r'))
        result.pop_back();
    return result;
}

} // namespace

long long startThroughShell(const ShellStart& start)
{
    const std::wstring program = withProgramExtension(start.program);
    const ComForThisCall com;
    const HINSTANCE result = ShellExecuteW(
        nullptr, start.elevated ? L"runas" : nullptr, program.c_str(),
        start.parameters.empty() ? nullptr : start.parameters.c_str(),
        start.workingDirectory.empty() ? nullptr : start.workingDirectory.c_str(), SW_SHOWNORMAL);
    return static_cast<long long>(reinterpret_cast<std::intptr_t>(result));
}

std::wstring describeShellStartResult(long long result)
{
    const wchar_t* shellText = shellErrorText(result);
    const std::wstring text = shellText ? std::wstring(shellText) : systemErrorText(DWORD(result));
    return L"ShellExecuteW error " + std::to_wstring(result) + (text.empty() ? L"" : L": " + text);
}

} // namespace platform::win
