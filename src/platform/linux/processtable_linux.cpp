#include "platform/processtable.h"

#include "platform/linux/processentry_linux.h"

#include <QFile>

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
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

// The "exe" link's text as the kernel gives it; empty when it cannot be read.
QByteArray executableLink(int tableFd, const char* processName)
{
    char path[64];
    std::snprintf(path, sizeof path, "%s/exe", processName);
    char buffer[PATH_MAX];
    const ssize_t length = ::readlinkat(tableFd, path, buffer, sizeof buffer);
    return length > 0 && size_t(length) < sizeof buffer ? QByteArray(buffer, int(length))
                                                        : QByteArray();
}

// Whether what a process runs can change while its "exe" link reads the same: an interpreter's
// or Wine's program is named by its command line, and a replaced file may come back or go.
bool mustReadAgain(const QByteArray& link, const std::optional<RunningProgram>& program)
{
    return link.endsWith(" (deleted)") || !program || program->path != program->executable ||
           linux_proc::namesProgramByCommandLine(program->executable);
}

} // namespace

ProcessTable::ProcessTable(const QString& processRoot)
    : root(processRoot.isEmpty() ? QStringLiteral("/proc") : processRoot)
{
}

std::optional<QList<RunningProgram>> ProcessTable::read()
{
    DIR* table = ::opendir(QFile::encodeName(root).constData());
    if (!table)
        return std::nullopt;
    const int tableFd = ::dirfd(table);
    QHash<qint64, Known> seen;
    seen.reserve(known.size() + 16);
    QList<RunningProgram> programs;
    while (const dirent* entry = ::readdir(table)) {
        if (!isProcessDirectory(entry->d_name))
            continue;
        const qint64 processId = std::strtoll(entry->d_name, nullptr, 10);
        const QByteArray link = executableLink(tableFd, entry->d_name);
        if (link.isEmpty())
            continue; // kernel threads, ended processes, other users' without the right to look
        Known process = known.take(processId);
        if (process.executableLink != link || process.readAgain) {
            process.executableLink = link;
            process.program = linux_proc::readProcessEntry(root + QLatin1Char('/') +
                                                           QFile::decodeName(entry->d_name));
            if (process.program)
                process.program->processId = processId;
            process.readAgain = mustReadAgain(link, process.program);
        }
        if (process.program)
            programs.append(*process.program);
        seen.insert(processId, std::move(process));
    }
    ::closedir(table);
    known = std::move(seen);
    return programs;
}

} // namespace platform
