#include "platform/win/shellstart.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdint>

namespace platform::win {

long long startThroughShell(const ShellStart& start)
{
    const HINSTANCE result = ShellExecuteW(
        nullptr, start.elevated ? L"runas" : nullptr, start.program.c_str(),
        start.parameters.empty() ? nullptr : start.parameters.c_str(),
        start.workingDirectory.empty() ? nullptr : start.workingDirectory.c_str(), SW_SHOWNORMAL);
    return static_cast<long long>(reinterpret_cast<std::intptr_t>(result));
}

} // namespace platform::win
