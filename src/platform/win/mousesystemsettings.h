#pragma once
// The system's mouse settings through user32. Each setter writes the value to the user profile
// (SPIF_UPDATEINIFILE) without broadcasting the change, and says whether Windows took it.

#include <optional>

namespace platform::win {

// Pointer speed, 1 (slowest) to 20.
bool setMouseSpeed(int speed);
std::optional<int> mouseSpeed();

// Lines scrolled per wheel notch.
bool setWheelScrollLines(int lines);
std::optional<int> wheelScrollLines();

// The double-click time in milliseconds.
bool setDoubleClickTime(int milliseconds);
int doubleClickTime();

} // namespace platform::win
