#include "platform/runtimefolders.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const char* const kFolderName = "zqa300";

// A real folder (not a link) owned by this user that nobody else may write into.
bool isPrivateFolder(const QString& path)
{
    if (!QDir::isAbsolutePath(path))
        return false;
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Makes `path` (its parent existing) a folder only the user can use, or finds it so.
bool makePrivateFolder(const QString& path)
{
    ::mkdir(QFile::encodeName(path).constData(), 0700);
    return isPrivateFolder(path);
}

QString userCacheHome()
{
    const QString cacheHome = qEnvironmentVariable("XDG_CACHE_HOME");
    if (QDir::isAbsolutePath(cacheHome))
        return cacheHome;
    return QDir::homePath() + QStringLiteral("/.cache");
}

} // namespace

QString browserCacheFolder()
{
    return userCacheHome() + QLatin1Char('/') + QLatin1String(kFolderName) + QStringLiteral("/Cache");
}

QString userRuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime))
        return runtime;
    const QString temporary = QDir::tempPath() + QLatin1Char('/') + QLatin1String(kFolderName) +
                              QLatin1Char('-') + QString::number(::getuid());
    if (makePrivateFolder(temporary))
        return temporary;
    const QString cache = userCacheHome() + QLatin1Char('/') + QLatin1String(kFolderName);
    QDir().mkpath(cache);
    const QString inCache = cache + QStringLiteral("/run");
    return makePrivateFolder(inCache) ? inCache : QString();
}

} // namespace platform
