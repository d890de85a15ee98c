/*
 * Gives the user's documents folder, created when missing; empty when unknown or it cannot be
 * made.
 */
#include "platform/shell_folders.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

QString documentsFolder()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (path.isEmpty() || !QDir().mkpath(path))
        return QString();
    return path;
}

} // namespace platform
