#pragma once
// Placement of the program's own windows through user32. Every operation but the child one acts
// on the top-level window that holds the given handle (GetAncestor with GA_ROOT), so the handle
// of a browser inside a widget serves as well as the widget's own.

#include <windows.h>

#include <optional>

namespace platform::win {

enum class PlacementState { Normal, Maximized, Minimized, Hidden, Unknown };

// The show state from GetWindowPlacement; Unknown when there is no such window. A window
// minimised by any show command (SW_MINIMIZE, SW_SHOWMINIMIZED, SW_SHOWMINNOACTIVE) counts as
// minimised.
PlacementState placementState(HWND handle);
// The outer rectangle in screen coordinates.
std::optional<RECT> outerRect(HWND handle);
// SetWindowPos to the current top-left corner moved by (dx, dy), with the given outer size.
bool moveBy(HWND handle, int dx, int dy, int width, int height);
// Makes rect the normal position (SetWindowPlacement), then SW_RESTORE.
bool restoreInto(HWND handle, const RECT& rect);
// SW_SHOWMINNOACTIVE: minimised without activating another window.
bool minimizeWithoutActivation(HWND handle);
// SW_RESTORE.
bool restore(HWND handle);
// Places a child window inside its parent without changing the z-order or the activation.
bool placeChild(HWND child, int x, int y, int width, int height);

} // namespace platform::win
