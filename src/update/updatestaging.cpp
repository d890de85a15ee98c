#include "update/updatestaging.h"

#include "log/cef_log.h"

#include <QCoreApplication>
#include <QDir>

QString updatesRoot()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tupdates/");
}

QString kindFolder(const QString& kind)
{
    return updatesRoot() + kind + QLatin1Char('/');
}

void deleteFolder(const QString& path)
{
    // QDir("") is the current folder: an empty path must never reach removeRecursively.
    if (path.isEmpty())
        return;
    QDir(path).removeRecursively();
}

void abandonUpdate(const QString& reason)
{
    CEF_LOG_INFO(QStringLiteral("Update Error: update abandoned: %1").arg(reason));
    deleteFolder(updatesRoot() + QStringLiteral("client"));
}
