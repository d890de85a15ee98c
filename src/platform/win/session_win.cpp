#include "platform/session.h"

namespace platform {

// Windows has one kind of session; its windows are neither X11 nor Wayland ones.
Session currentSession()
{
    Session session;
    session.desktopName = QStringLiteral("Windows");
    return session;
}

} // namespace platform
