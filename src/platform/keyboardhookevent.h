#pragma once
#include <QMetaType>
#include <QtGlobal>

namespace platform {

// One key transition seen by the system-wide keyboard hook, in the terms a Windows low-level
// keyboard hook uses for the same physical key: the PC/AT set-1 scan code without its prefix,
// and the extended-key flag for the keys whose scan code carries the E0 prefix.
struct KeyboardHookEvent {
    enum Action { Pressed, Released };

    Action action = Pressed;
    quint32 scanCode = 0;
    bool extended = false;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::KeyboardHookEvent)
