/*
 * Describes the current session from Qt's platform plugin name and the system environment.
 */
#include "platform/session.h"

#include <QGuiApplication>

namespace platform {

Session currentSession()
{
    return sessionFrom(QGuiApplication::platformName(), QProcessEnvironment::systemEnvironment());
}

} // namespace platform
