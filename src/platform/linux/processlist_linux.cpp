#include "platform/processlist.h"

#include <QByteArray>
#include <QFile>

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool isProcessDirectory(const char* name)
{
    if (*name == '\0')
        return false;
    for (; *name; ++name) {
        if (*name < '0' || *name > '9')
            return false;
    }
    return true;
}

// The text of a process's "exe" link; empty when it cannot be read or does not fit.
QByteArray readLinkText(const QByteArray& link)
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(link.constData(), buffer, sizeof buffer);
    if (length <= 0 || size_t(length) >= sizeof buffer)
        return QByteArray();
    return QByteArray(buffer, int(length));
}

// The kernel appends " (deleted)" to the link text once the program file is gone. A file that is
// really named that way is told apart by being the very file the process runs.
bool isMarkedDeleted(const QByteArray& link, const QByteArray& target)
{
    static const QByteArray deletedMark(" (deleted)");
    if (!target.endsWith(deletedMark))
        return false;
    struct stat running {};
    struct stat named {};
    if (::stat(link.constData(), &running) != 0 || ::stat(target.constData(), &named) != 0)
        return true;
    return running.st_dev != named.st_dev || running.st_ino != named.st_ino;
}

} // namespace

std::optional<QSet<QString>> runningProgramPaths()
{
    DIR* processTable = ::opendir("/proc");
    if (!processTable)
        return std::nullopt;
    QSet<QString> paths;
    while (const dirent* entry = ::readdir(processTable)) {
        if (!isProcessDirectory(entry->d_name))
            continue;
        const QByteArray link = QByteArray("/proc/") + entry->d_name + "/exe";
        const QByteArray target = readLinkText(link);
        if (target.isEmpty() || isMarkedDeleted(link, target))
            continue;
        paths.insert(QFile::decodeName(target));
    }
    ::closedir(processTable);
    return paths;
}

} // namespace platform
