/*
 * Reports this process's own executable, links resolved, and whether its effective user is root.
 */
#include "platform/processidentity.h"

#include <QFileInfo>

#include <unistd.h>

namespace platform {

QString runningExecutablePath()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

bool runsAsRoot()
{
    return ::geteuid() == 0;
}

} // namespace platform
