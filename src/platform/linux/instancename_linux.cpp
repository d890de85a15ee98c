#include "platform/instancename.h"

#include <unistd.h>

namespace platform {

QString userInstanceName(const QString& baseName)
{
    return baseName + QLatin1Char('-') + QString::number(::getuid());
}

} // namespace platform
