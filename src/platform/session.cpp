/*
 * Classifies the desktop session from Qt's platform plugin name and the process environment, and
 * names the display server and desktop kinds as short lowercase strings. sessionFrom derives each
 * Session field on its own, and desktopFrom picks the desktop from the first recognised entry of
 * XDG_CURRENT_DESKTOP.
 */
#include "platform/session.h"

#include <QStringList>

namespace platform {

namespace {

Desktop desktopFrom(const QString& names)
{
    // XDG_CURRENT_DESKTOP is a list, most specific first ("ubuntu:GNOME", "KDE").
    for (const QString& name : names.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // Matching ignores case and stops at the first KDE or GNOME in the list: "ubuntu:GNOME"
        // skips "ubuntu" and gives Gnome.
        if (name.compare(QLatin1String("KDE"), Qt::CaseInsensitive) == 0)
            return Desktop::Kde;
        if (name.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0)
            return Desktop::Gnome;
    }
    return Desktop::Other;
}

} // namespace

Session sessionFrom(const QString& qtPlatform, const QProcessEnvironment& environment)
{
    Session session;
    session.xDisplay = !environment.value(QStringLiteral("DISPLAY")).isEmpty();
    // Either a set WAYLAND_DISPLAY or a session type of "wayland" counts as a reachable
    // compositor.
    session.waylandDisplay = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()
                             || environment.value(QStringLiteral("XDG_SESSION_TYPE"))
                                    == QLatin1String("wayland");
    session.desktopName = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP"));
    session.desktop = desktopFrom(session.desktopName);
    // The xcb plugin in a Wayland session means X windows on the compositor's X server; any other
    // plugin name leaves the server as Other.
    if (qtPlatform.startsWith(QLatin1String("wayland")))
        session.server = DisplayServer::Wayland;
    else if (qtPlatform == QLatin1String("xcb"))
        session.server = session.waylandDisplay ? DisplayServer::XWayland : DisplayServer::X11;
    return session;
}

QString displayServerName(DisplayServer server)
{
    switch (server) {
    case DisplayServer::X11:
        return QStringLiteral("x11");
    case DisplayServer::XWayland:
        return QStringLiteral("xwayland");
    case DisplayServer::Wayland:
        return QStringLiteral("wayland");
    case DisplayServer::Other:
        break;
    }
    return QStringLiteral("other");
}

QString desktopKindName(Desktop desktop)
{
    switch (desktop) {
    case Desktop::Kde:
        return QStringLiteral("kde");
    case Desktop::Gnome:
        return QStringLiteral("gnome");
    case Desktop::Other:
        break;
    }
    return QStringLiteral("other");
}

} // namespace platform
