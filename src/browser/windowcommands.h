#pragma once
// The page's move and minimise commands, carried out on the window last activated.

#include "cef/cef_types.h"

#include <QVector>
#include <functional>
#include <optional>

namespace windowcommands {

// dx, dy, width, height of "moveWindow<separator>dx,dy,width,height"; nothing unless exactly
// four integers can be read.
std::optional<QVector<int>> parseMove(const QString& request);

// Moves the window; a maximised or minimised one is restored at its corner with the size.
void move(CefWindowHandle handle, const QVector<int>& values);

// The request a press on the page's title bar sends while the button is still down.
inline constexpr const char* kStartMoveRequest = "startWindowMove";

// Hands the move of the window to the window manager or compositor, which then follows the
// pointer until the button is released (the one way to move a window under Wayland). False
// when none takes it; the page then moves the window itself with "moveWindow".
bool startSystemMove(CefWindowHandle handle);

// Runs writeOut (the main window's write-out of the changed documents), then minimises the
// window or restores it when minimised.
void toggleMinimized(CefWindowHandle handle, const std::function<void()>& writeOut);

} // namespace windowcommands
