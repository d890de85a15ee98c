#pragma once
// Placement of the program's own windows, found from their native handles.

#include <QRect>
#include <QWidget>

namespace platform {

enum class ShowState { Normal, Maximized, Minimized, Hidden, Unknown };

// The show state of the top-level window that holds handle; Unknown when there is none.
ShowState windowShowState(WId handle);
// The outer rectangle of that top-level window; null when there is none.
QRect windowRect(WId handle);
// Moves the top-level window by (dx, dy) and gives it the outer size width × height.
bool moveWindowBy(WId handle, int dx, int dy, int width, int height);
// Restores a maximised or minimised window into the given outer rectangle.
bool restoreWindowTo(WId handle, const QRect& rect);
// Minimises without activating another window.
bool minimizeWindow(WId handle);
bool restoreWindow(WId handle);
// Hands the move of the top-level window to the window manager (or the Wayland compositor),
// which follows the pointer until the left button is released; to be called while the button
// is down. False when nothing takes the move (no window manager, a maximised window).
bool startSystemMove(WId handle);
// Gives a child window (such as a browser inside a widget) the rectangle inside its parent.
bool setChildWindowGeometry(WId handle, const QRect& rect);

} // namespace platform
