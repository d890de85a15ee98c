#include "platform/executablename.h"

namespace platform {

QString executableFileName(const QString& baseName)
{
    return baseName;
}

QString deviceLibraryFileName()
{
    return QStringLiteral("libdc.so");
}

} // namespace platform
