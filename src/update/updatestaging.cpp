#include "update/updatestaging.h"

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

void abandonUpdate()
{
    deleteFolder(updatesRoot() + QStringLiteral("client"));
}
