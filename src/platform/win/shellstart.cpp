#include "platform/win/shellstart.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdint>

namespace platform::win {
namespace {

// A program named without an extension gets ".exe": the shell gets the file's real name
// instead of being left to guess it. The program's own names already carry it
// (platform::executableFileName).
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

} // namespace platform::win
