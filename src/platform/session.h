#pragma once
// What kind of desktop session the program runs in, for the behaviour that differs between them:
// whether the program's windows are X11 windows on an X server of its own (X11), X11 windows on
// the X server of a Wayland compositor (XWayland), or Wayland windows (Wayland); and which
// desktop the user runs.

#include <QProcessEnvironment>
#include <QString>

namespace platform {

enum class DisplayServer { X11, XWayland, Wayland, Other };
enum class Desktop { Kde, Gnome, Other };

struct Session {
    DisplayServer server = DisplayServer::Other;
    Desktop desktop = Desktop::Other;
    // The desktop's own name (XDG_CURRENT_DESKTOP), empty when it gives none.
    QString desktopName;
    // An X server is reachable (the session offers X windows beside or instead of Wayland ones).
    bool xDisplay = false;
    // A Wayland compositor is reachable.
    bool waylandDisplay = false;
};

// The session from the name of Qt's platform plugin ("xcb", "wayland", ...) and the environment.
Session sessionFrom(const QString& qtPlatform, const QProcessEnvironment& environment);
// The session of this process; the application object must exist.
Session currentSession();

// "x11", "xwayland", "wayland" or "other".
QString displayServerName(DisplayServer server);
// "kde", "gnome" or "other".
QString desktopKindName(Desktop desktop);

} // namespace platform
