/*
 * Windows file names: executables take .exe, and the device library is libdc.dll.
 */
#include "platform/executablename.h"

namespace platform {

QString executableFileName(const QString& baseName)
{
    return baseName + QStringLiteral(".exe");
}

QString deviceLibraryFileName()
{
    return QStringLiteral("libdc.dll");
}

} // namespace platform
