/*
 * Builds the staging paths below the application directory, plus helpers that log and remove one
 * kind's folder or test free space.
 */
#include "update/updatestaging.h"

#include "log/cef_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QStorageInfo>

QString updatesRoot()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tupdates/");
}

QString kindFolder(const QString& kind)
{
    return updatesRoot() + kind + QLatin1Char('/');
}

QString stagedClientVersionPath()
{
    return kindFolder(QStringLiteral("client")) + QStringLiteral("staged-version");
}

void deleteFolder(const QString& path)
{
    // QDir("") is the current folder: an empty path must never reach removeRecursively.
    if (path.isEmpty())
        return;
    QDir(path).removeRecursively();
}

void abandonUpdate(const QString& reason, const QString& kind)
{
    CEF_LOG_INFO(QStringLiteral("Update Error: update abandoned: %1").arg(reason));
    if (!kind.isEmpty())
        deleteFolder(kindFolder(kind));
}

bool lacksSpace(const QString& folder, qint64 bytes)
{
    const QStorageInfo storage(folder);
    // An unreadable volume never counts as full. A bytes value of zero or less is read as 1, so a
    // volume with 0 bytes free still counts as full.
    return storage.isValid() && storage.bytesAvailable() < qMax<qint64>(bytes, 1);
}
