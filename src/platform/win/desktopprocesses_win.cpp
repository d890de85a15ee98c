#include "platform/desktopprocesses.h"

#include <windows.h>

namespace platform {
namespace {

BOOL CALLBACK addOwner(HWND window, LPARAM owners)
{
    if (IsWindowVisible(window) && !GetWindow(window, GW_OWNER)) {
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        if (processId)
            reinterpret_cast<QSet<qint64>*>(owners)->insert(qint64(processId));
    }
    return TRUE;
}

} // namespace

// Windows: the owners of visible unowned top-level windows; the session is not told apart.
DesktopProcesses desktopProcesses(const QString&)
{
    DesktopProcesses processes;
    EnumWindows(addOwner, reinterpret_cast<LPARAM>(&processes.withWindow));
    return processes;
}

} // namespace platform
