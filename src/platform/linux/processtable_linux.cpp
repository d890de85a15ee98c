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

// The command line's bytes (what an interpreter or Wine is asked to run); empty when unreadable.
QByteArray commandLine(int tableFd, const char* processName)
{
    char path[64];
    std::snprintf(path, sizeof path, "%s/cmdline", processName);
    const int fd = ::openat(tableFd, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    char buffer[4096];
    const ssize_t length = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return length > 0 ? QByteArray(buffer, int(length)) : QByteArray();
}

// Whether the file a process runs can change while its "exe" link reads the same: a replaced
// file may come back or go, and a file that was not found may appear.
bool mustReadAgain(const QByteArray& link, const std::optional<RunningProgram>& program)
{
    return link.endsWith(" (deleted)") || !program;
}

} // namespace

ProcessTable::ProcessTable(const QString& processRoot)
    : root(processRoot.isEmpty() ? QStringLiteral("/proc") : processRoot)
{
}

void ProcessTable::startYoungWindow()
{
    youngFrom = looks + 1;
}

void ProcessTable::forget(const QList<qint64>& processIds)
{
    for (qint64 processId : processIds)
        known.remove(processId);
}

std::optional<QList<RunningProgram>> ProcessTable::read(Depth depth)
{
    ++looks;
    if (depth == Depth::Young)
        return readYoung();
    DIR* table = ::opendir(QFile::encodeName(root).constData());
    if (!table)
        return std::nullopt;
    const int tableFd = ::dirfd(table);
    QHash<qint64, Known> seen;
    seen.reserve(known.size() + 16);
    QList<RunningProgram> programs;
    while (const dirent* entry = ::readdir(table)) {
        if (!linux_proc::isProcessDirectory(entry->d_name))
            continue;
        const qint64 processId = std::strtoll(entry->d_name, nullptr, 10);
        const bool seenBefore = known.contains(processId);
        Known process = known.take(processId);
        // A young interpreter's arguments may not have shown when it was read.
        const bool youngInterpreter = process.byCommandLine && process.firstSeen >= youngFrom;
        // Listing trusts what was found before, also that nothing can be read (kernel threads).
        if (seenBefore && depth == Depth::Listing && !process.readAgain && !youngInterpreter) {
            if (process.program)
                programs.append(*process.program);
            seen.insert(processId, std::move(process));
            continue;
        }
        if (!seenBefore)
            process.firstSeen = looks;
        const QByteArray link = executableLink(tableFd, entry->d_name);
        if (link.isEmpty()) {
            // Kernel threads, ended processes, other users' without the right to look.
            Known unreadable;
            unreadable.firstSeen = process.firstSeen;
            seen.insert(processId, unreadable);
            continue;
        }
        // An interpreter or Wine that runs something else under the same id (exec of the same
        // loader) shows it in its command line; so does a young one whose exec was still under
        // way when it was read.
        const bool readArguments =
            youngInterpreter || (process.byCommandLine && depth == Depth::CommandLines);
        const QByteArray arguments = readArguments ? commandLine(tableFd, entry->d_name)
                                                   : process.commandLine;
        if (process.executableLink != link || process.readAgain || arguments != process.commandLine) {
            process.executableLink = link;
            // Read before the entry: a change between the two reads is seen at the next look.
            const QByteArray before = readArguments ? arguments : commandLine(tableFd, entry->d_name);
            process.program = linux_proc::readProcessEntry(root + QLatin1Char('/') +
                                                           QFile::decodeName(entry->d_name));
            if (process.program)
                process.program->processId = processId;
            process.readAgain = mustReadAgain(link, process.program);
            process.byCommandLine =
                process.program && linux_proc::namesProgramByCommandLine(process.program->executable);
            process.commandLine = process.byCommandLine ? before : QByteArray();
        }
        if (process.program)
            programs.append(*process.program);
        seen.insert(processId, std::move(process));
    }
    ::closedir(table);
    known = std::move(seen);
    return programs;
}

// The young processes are those a program file's opener is likely among: forked just before the
// open, listed by the look that followed it. Their executables are read again, and an
// interpreter's command line too: an exec shows the interpreter's file before its arguments, so a
// script started through its "#!" line can first be read with an empty command line. The others
// are trusted, and nothing is listed.
std::optional<QList<RunningProgram>> ProcessTable::readYoung()
{
    const int tableFd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (tableFd < 0)
        return std::nullopt;
    QList<RunningProgram> programs;
    for (auto process = known.begin(); process != known.end(); ++process) {
        if (process->firstSeen >= youngFrom) {
            const QByteArray name = QByteArray::number(process.key());
            const QByteArray link = executableLink(tableFd, name.constData());
            const bool linkChanged = link != process->executableLink;
            // Read before the entry, as in a full look.
            const QByteArray arguments = linkChanged || process->byCommandLine
                                             ? commandLine(tableFd, name.constData())
                                             : QByteArray();
            if (linkChanged || (process->byCommandLine && arguments != process->commandLine)) {
                process->executableLink = link;
                process->program = link.isEmpty()
                    ? std::nullopt
                    : linux_proc::readProcessEntry(root + QLatin1Char('/') + QString::fromLatin1(name));
                if (process->program)
                    process->program->processId = process.key();
                process->readAgain = mustReadAgain(link, process->program);
                process->byCommandLine = process->program &&
                    linux_proc::namesProgramByCommandLine(process->program->executable);
                process->commandLine = process->byCommandLine ? arguments : QByteArray();
            }
        }
        if (process->program)
            programs.append(*process->program);
    }
    ::close(tableFd);
    return programs;
}

} // namespace platform
