#pragma once
// The platform part of a system-wide shortcut (QxtGlobalShortcut): holds one key combination
// for its owner and calls back on the GUI thread when it is pressed. One implementation per
// platform: key grabs on the X root window, or hot keys on Windows.

#include <functional>
#include <memory>

namespace platform {

class NativeShortcut {
public:
    // Where the shortcuts made by create() are seen: whatever window has the focus, only while
    // an X window has it (key grabs of an X server that a Wayland compositor runs for older
    // programs), or nowhere (a desktop that does not let programs take shortcuts).
    enum class Reach { Everywhere, XWindows, Nowhere };
    static Reach reach();

    // activated is called on the GUI thread each time the held combination is pressed.
    static std::unique_ptr<NativeShortcut> create(std::function<void()> activated);
    virtual ~NativeShortcut() = default;

    // Takes the key combination (a Qt key with its modifiers); false when the keyboard cannot
    // produce it or another program holds it. Nothing must be held already.
    virtual bool grab(int keyCombination) = 0;
    // Gives up the combination held; does nothing when none is.
    virtual void release() = 0;
    virtual bool isHeld() const = 0;
};

} // namespace platform
