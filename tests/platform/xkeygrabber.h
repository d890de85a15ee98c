#pragma once
// Another X client on the display named by DISPLAY that grabs keys on the root window, as a
// program holding a system-wide shortcut does.

struct _XDisplay;

class XKeyGrabber {
public:
    // X modifier masks.
    enum Modifiers : unsigned { Shift = 1, CapsLock = 2, Control = 4, Alt = 8 };

    XKeyGrabber();
    ~XKeyGrabber();

    XKeyGrabber(const XKeyGrabber&) = delete;
    XKeyGrabber& operator=(const XKeyGrabber&) = delete;

    bool isOpen() const;
    // True when the server granted the grab; false when another client holds the key.
    bool grab(unsigned keyCode, unsigned modifiers);
    void ungrab(unsigned keyCode, unsigned modifiers);

private:
    _XDisplay* display;
};
