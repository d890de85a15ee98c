#include "platform/instancename.h"

#include <windows.h>

namespace platform {

// Each user's logon session has a number of its own; copies in one session find each other.
QString userInstanceName(const QString& baseName)
{
    DWORD session = 0;
    if (!ProcessIdToSessionId(GetCurrentProcessId(), &session))
        return baseName;
    return baseName + QLatin1Char('-') + QString::number(session);
}

} // namespace platform
