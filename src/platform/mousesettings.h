#pragma once
// The system's mouse settings. Each setter says whether the value was taken: false when no
// settings store on this desktop holds it afterwards.

#include <optional>

namespace platform {

// What the desktop keeps now. A value is absent when no settings store on this desktop holds
// that setting: the program can then neither show nor change it.
struct MouseSettingsState {
    std::optional<int> speed; // on the scale of setMouseSpeed
    std::optional<int> wheelScrollLines;
    std::optional<int> doubleClickTime; // milliseconds
};

// Reads the stores the setters write (slow: runs the stores' tools; call off the GUI thread).
MouseSettingsState readMouseSettings();

// The pointer speed on the scale of 1 (slowest) to 20, 10 being the system's default; values
// outside the scale are refused.
bool setMouseSpeed(int speed);

// Lines scrolled per notch of the mouse wheel, 1 or more.
bool setWheelScrollLines(int lines);

// The double-click time in milliseconds, as the desktop's settings stores keep it.
bool setDoubleClickTime(int milliseconds);

} // namespace platform
