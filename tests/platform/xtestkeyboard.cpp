/*
 * Sends fake key presses and releases through XTEST on its own display connection, syncing after
 * each one so the server holds the event before the call returns. tap and tapWith are built only
 * from press and release.
 */
#include "xtestkeyboard.h"

#include <iterator>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

XTestKeyboard::XTestKeyboard() : display(XOpenDisplay(nullptr)) {}

XTestKeyboard::~XTestKeyboard()
{
    if (display)
        XCloseDisplay(display);
}

bool XTestKeyboard::isOpen() const
{
    return display != nullptr;
}

void XTestKeyboard::press(unsigned keyCode)
{
    XTestFakeKeyEvent(display, keyCode, True, CurrentTime);
    XSync(display, False);
}

void XTestKeyboard::release(unsigned keyCode)
{
    XTestFakeKeyEvent(display, keyCode, False, CurrentTime);
    XSync(display, False);
}

void XTestKeyboard::tap(unsigned keyCode)
{
    press(keyCode);
    release(keyCode);
}

void XTestKeyboard::tapWith(std::initializer_list<unsigned> modifierKeyCodes, unsigned keyCode)
{
    for (unsigned modifier : modifierKeyCodes)
        press(modifier);
    tap(keyCode);
    // For example tapWith({LeftControl, LeftAlt}, A) presses 37 and then 64, taps 38, then
    // releases 64 before 37.
    for (auto it = std::rbegin(modifierKeyCodes); it != std::rend(modifierKeyCodes); ++it)
        release(*it);
}
