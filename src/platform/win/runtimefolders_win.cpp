#include "platform/runtimefolders.h"

#include <QDir>

namespace platform {

// Windows keeps each user's temporary folder private; named pipes need no folder.
QString browserCacheFolder()
{
    return QDir::tempPath() + QStringLiteral("/Cache");
}

QString userRuntimeFolder()
{
    return QString();
}

} // namespace platform
