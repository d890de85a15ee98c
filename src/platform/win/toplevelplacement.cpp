/*
 * Implements window placement with user32 calls. Each public function except placeChild first
 * resolves the handle to its root window through topLevelOf, then reads or changes that window.
 * topLevelOf also rejects null or destroyed handles. Failures come back as false, nullopt or
 * Unknown, never as error codes.
 */
#include "platform/win/toplevelplacement.h"

namespace platform::win {
namespace {

HWND topLevelOf(HWND handle)
{
    // A null or destroyed handle yields no window, so each caller gives up before any call that
    // reads or changes state.
    if (!handle || !IsWindow(handle))
        return nullptr;
    return GetAncestor(handle, GA_ROOT);
}

bool readPlacement(HWND window, WINDOWPLACEMENT& placement)
{
    placement = {};
    // GetWindowPlacement needs length set to the structure's size.
    placement.length = sizeof placement;
    return GetWindowPlacement(window, &placement) != FALSE;
}

} // namespace

PlacementState placementState(HWND handle)
{
    HWND window = topLevelOf(handle);
    WINDOWPLACEMENT placement;
    if (!window || !readPlacement(window, placement))
        return PlacementState::Unknown;
    // Only the minimised and maximised show commands are decided here. Any other value falls
    // through to IsIconic, so an iconic window still counts as Minimized, and to visibility, so an
    // invisible window counts as Hidden.
    switch (placement.showCmd) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        return PlacementState::Minimized;
    case SW_SHOWMAXIMIZED:
        return PlacementState::Maximized;
    default:
        break;
    }
    if (IsIconic(window))
        return PlacementState::Minimized;
    return IsWindowVisible(window) ? PlacementState::Normal : PlacementState::Hidden;
}

std::optional<RECT> outerRect(HWND handle)
{
    HWND window = topLevelOf(handle);
    RECT rect = {};
    if (!window || !GetWindowRect(window, &rect))
        return std::nullopt;
    return rect;
}

bool moveBy(HWND handle, int dx, int dy, int width, int height)
{
    HWND window = topLevelOf(handle);
    RECT rect = {};
    if (!window || !GetWindowRect(window, &rect))
        return false;
    // The new corner comes from the current outer rectangle. For example, left 100 and top 50 with
    // dx 10 and dy -5 move the window to (110, 45). Width and height replace the size; they are
    // not added to it.
    return SetWindowPos(window, nullptr, rect.left + dx, rect.top + dy, width, height,
                        SWP_NOZORDER)
           != FALSE;
}

bool restoreInto(HWND handle, const RECT& rect)
{
    HWND window = topLevelOf(handle);
    WINDOWPLACEMENT placement;
    if (!window || !readPlacement(window, placement))
        return false;
    // Only the normal position changes; the other fields keep what was read. The SW_RESTORE that
    // follows therefore lands the window in rect.
    placement.rcNormalPosition = rect;
    if (!SetWindowPlacement(window, &placement))
        return false;
    // ShowWindow's result reports the previous visibility, not success, so it is not checked.
    ShowWindow(window, SW_RESTORE);
    return true;
}

bool minimizeWithoutActivation(HWND handle)
{
    HWND window = topLevelOf(handle);
    if (!window)
        return false;
    ShowWindow(window, SW_SHOWMINNOACTIVE);
    return true;
}

bool restore(HWND handle)
{
    HWND window = topLevelOf(handle);
    if (!window)
        return false;
    ShowWindow(window, SW_RESTORE);
    return true;
}

bool placeChild(HWND child, int x, int y, int width, int height)
{
    if (!child || !IsWindow(child))
        return false;
    // The handle itself is used, not its root, so the coordinates are relative to the parent's
    // client area.
    return SetWindowPos(child, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE)
           != FALSE;
}

} // namespace platform::win
