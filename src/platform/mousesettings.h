#pragma once
// The system's mouse settings. Each setter says whether the value was taken: false when no
// settings store on this desktop holds it afterwards.

namespace platform {

// The pointer speed on the scale of 1 (slowest) to 20, 10 being the system's default; values
// outside the scale are refused.
bool setMouseSpeed(int speed);

// Lines scrolled per notch of the mouse wheel, 1 or more.
bool setWheelScrollLines(int lines);

// The double-click time in milliseconds, as the desktop's settings stores keep it.
bool setDoubleClickTime(int milliseconds);

} // namespace platform
