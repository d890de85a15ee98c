/*
 * Opens its own connection to the default display and takes or drops passive key grabs on the root
 * window. grab() learns whether the server refused by catching X errors while it waits for the
 * server's answer.
 */
#include "xkeygrabber.h"

#include <X11/Xlib.h>

namespace {

int lastErrorCode = 0;

int recordError(Display*, XErrorEvent* event)
{
    lastErrorCode = event->error_code;
    return 0;
}

} // namespace

XKeyGrabber::XKeyGrabber() : display(XOpenDisplay(nullptr)) {}

XKeyGrabber::~XKeyGrabber()
{
    if (display)
        XCloseDisplay(display);
}

bool XKeyGrabber::isOpen() const
{
    return display != nullptr;
}

bool XKeyGrabber::grab(unsigned keyCode, unsigned modifiers)
{
    // The first sync delivers errors from earlier requests, so they are not counted against this
    // grab. The second sync waits for the grab's outcome while recordError is installed, so any X
    // error, not only a refused grab, makes this return false.
    XSync(display, False);
    lastErrorCode = 0;
    XErrorHandler previous = XSetErrorHandler(recordError);
    XGrabKey(display, int(keyCode), modifiers, DefaultRootWindow(display), True, GrabModeAsync,
             GrabModeAsync);
    XSync(display, False);
    XSetErrorHandler(previous);
    return lastErrorCode == 0;
}

void XKeyGrabber::ungrab(unsigned keyCode, unsigned modifiers)
{
    XUngrabKey(display, int(keyCode), modifiers, DefaultRootWindow(display));
    XSync(display, False);
}
