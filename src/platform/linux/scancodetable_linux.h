#pragma once
#include <QtGlobal>
#include <optional>

namespace platform {

// A PC/AT set-1 scan code as a Windows keyboard hook reports it.
struct ScanCode {
    quint32 code = 0;
    bool extended = false;
};

// The scan code of the physical key behind an X key code of the evdev key map (X key code =
// Linux input code + 8); nothing for key codes that no PC keyboard key produces.
std::optional<ScanCode> scanCodeForXKeyCode(unsigned xKeyCode);

} // namespace platform
