#pragma once

#include <initializer_list>

struct _XDisplay;

// Types keys on the display named by DISPLAY through the XTEST extension, as a physical
// keyboard would: every call has reached the server when it returns.
class XTestKeyboard {
public:
    // X key codes of the evdev key map used in the tests.
    enum KeyCode : unsigned {
        A = 38,
        B = 56,
        C = 54,
        M = 58,
        LeftControl = 37,
        LeftAlt = 64,
        CapsLock = 66,
        NumLock = 77,
        Return = 36,
        KeypadEnter = 104,
        RightControl = 105,
        Up = 111,
    };

    XTestKeyboard();
    ~XTestKeyboard();

    XTestKeyboard(const XTestKeyboard&) = delete;
    XTestKeyboard& operator=(const XTestKeyboard&) = delete;

    bool isOpen() const;
    void press(unsigned keyCode);
    void release(unsigned keyCode);
    void tap(unsigned keyCode);
    // Taps keyCode while holding the modifier keys, pressed in order and released in reverse.
    void tapWith(std::initializer_list<unsigned> modifierKeyCodes, unsigned keyCode);

private:
    _XDisplay* display;
};
