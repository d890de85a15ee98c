/*
 * Hands the Windows Documents folder to the portable code, with forward slashes.
 */
#include "platform/shell_folders.h"

#include "platform/win/documentsfolder.h"

#include <QDir>

namespace platform {

QString documentsFolder()
{
    return QDir::fromNativeSeparators(QString::fromStdWString(win::documentsFolder()));
}

} // namespace platform
