#include "platform/processwatch.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QVector>

#include <cerrno>
#include <climits>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

// An exec opens the file and the end of the last process mapping it closes it; a script is
// opened by its interpreter. Unlinking changes the link count (IN_ATTRIB) while a running
// process still holds the old file.
constexpr uint32_t kProgramEvents =
    IN_OPEN | IN_CLOSE_NOWRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
// A program file that appears, is replaced or goes away under its name.
constexpr uint32_t kFolderEvents =
    IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr uint32_t kFolderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

int openProcessHandle(qint64 processId)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid_t(processId), 0));
#else
    errno = ENOSYS;
    return -1;
#endif
}

void closeHandle(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

class ProcessWatch::Private
{
public:
    // One watched name: the file it names now, and the folder that tells when that changes.
    struct Program {
        QByteArray path;
        QByteArray folder;
        QByteArray name;
        int fileWatch = -1;
        int folderWatch = -1;
    };

    Private();
    ~Private();

    bool addProgram(const QByteArray& path);
    void rewatchFile(Program& program);
    void readEvents(Wake& wake);
    void handleEvent(const inotify_event& event, Wake& wake);
    bool fileWatchUsed(int watch) const;

    int notifier = -1;
    int interrupter = -1;
    QVector<Program> programs;
    QHash<qint64, int> processHandles;
    bool folderLost = false;
};

ProcessWatch::Private::Private()
    : notifier(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    , interrupter(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

ProcessWatch::Private::~Private()
{
    for (int handle : qAsConst(processHandles))
        ::close(handle);
    closeHandle(notifier);
    closeHandle(interrupter);
}

bool ProcessWatch::Private::addProgram(const QByteArray& path)
{
    const int slash = path.lastIndexOf('/');
    if (notifier < 0 || slash < 0 || slash + 1 == path.size())
        return false;
    Program program;
    program.path = path;
    program.folder = slash == 0 ? QByteArray("/") : path.left(slash);
    program.name = path.mid(slash + 1);
    program.folderWatch = ::inotify_add_watch(notifier, program.folder.constData(), kFolderEvents);
    if (program.folderWatch < 0)
        return false;
    // A missing file is not an error: its folder tells when it appears.
    program.fileWatch = ::inotify_add_watch(notifier, program.path.constData(), kProgramEvents);
    programs.append(program);
    return true;
}

bool ProcessWatch::Private::fileWatchUsed(int watch) const
{
    for (const Program& program : programs) {
        if (program.fileWatch == watch)
            return true;
    }
    return false;
}

// The name may now lead to another file, or to none: watch what it leads to, and stop watching
// the file it led to before (a process still running it is watched through its end).
void ProcessWatch::Private::rewatchFile(Program& program)
{
    const int before = program.fileWatch;
    program.fileWatch = ::inotify_add_watch(notifier, program.path.constData(), kProgramEvents);
    if (before >= 0 && before != program.fileWatch && !fileWatchUsed(before))
        ::inotify_rm_watch(notifier, before);
}

void ProcessWatch::Private::handleEvent(const inotify_event& event, Wake& wake)
{
    if (event.mask & IN_Q_OVERFLOW) {
        wake.programTouched = wake.programOpened = true;
        for (Program& program : programs)
            rewatchFile(program);
        return;
    }
    const QByteArray name = event.len > 0 ? QByteArray(event.name) : QByteArray();
    for (Program& program : programs) {
        if (event.wd == program.fileWatch) {
            wake.programTouched = true;
            wake.programOpened = wake.programOpened || (event.mask & IN_OPEN);
            if (event.mask & IN_IGNORED)
                program.fileWatch = -1;
            if (event.mask & (IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF))
                rewatchFile(program);
        } else if (event.wd == program.folderWatch) {
            if (name == program.name) {
                // A new file under the name may be started before it is watched.
                wake.programTouched = wake.programOpened = true;
                rewatchFile(program);
            }
            if (name.isEmpty() && (event.mask & kFolderGone)) {
                program.folderWatch = -1;
                folderLost = true;
                wake.watchLost = true;
            }
        }
    }
}

void ProcessWatch::Private::readEvents(Wake& wake)
{
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
        const ssize_t length = ::read(notifier, buffer, sizeof buffer);
        if (length <= 0)
            return;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            handleEvent(*event, wake);
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
}

ProcessWatch::ProcessWatch()
    : d(std::make_unique<Private>())
{
}

ProcessWatch::~ProcessWatch() = default;

bool ProcessWatch::watchProgram(const QString& path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return false;
    if (!d->addProgram(QFile::encodeName(path)))
        return false;
    // A symbolic link (a launcher that names the game) leads to a file with a folder of its own.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty() && canonical != path)
        d->addProgram(QFile::encodeName(canonical));
    return true;
}

bool ProcessWatch::programsWatched() const
{
    return !d->folderLost;
}

bool ProcessWatch::watchProcess(qint64 processId)
{
    if (d->processHandles.contains(processId))
        return true;
    const int handle = openProcessHandle(processId);
    if (handle < 0)
        return errno == ESRCH; // already gone: the next look at the table shows it
    d->processHandles.insert(processId, handle);
    return true;
}

void ProcessWatch::keepProcesses(const QList<qint64>& processIds)
{
    for (auto handle = d->processHandles.begin(); handle != d->processHandles.end();) {
        if (processIds.contains(handle.key())) {
            ++handle;
            continue;
        }
        ::close(handle.value());
        handle = d->processHandles.erase(handle);
    }
}

ProcessWatch::Wake ProcessWatch::wait(int timeoutMs)
{
    Wake wake;
    QVector<pollfd> fds;
    QVector<qint64> processIds;
    fds.append(pollfd{d->interrupter, POLLIN, 0});
    fds.append(pollfd{d->notifier, POLLIN, 0});
    for (auto handle = d->processHandles.cbegin(); handle != d->processHandles.cend(); ++handle) {
        fds.append(pollfd{handle.value(), POLLIN, 0});
        processIds.append(handle.key());
    }
    const QDeadlineTimer deadline = timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                  : QDeadlineTimer(timeoutMs);
    int ready = -1;
    do {
        const qint64 left = deadline.remainingTime();
        ready = ::poll(fds.data(), nfds_t(fds.size()), left < 0 ? -1 : int(qMin<qint64>(left, INT_MAX)));
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0)
        return wake;

    if (fds[0].revents) {
        eventfd_t count = 0;
        ::eventfd_read(d->interrupter, &count);
        wake.interrupted = true;
    }
    if (fds[1].revents)
        d->readEvents(wake);
    for (int i = 2; i < fds.size(); ++i) {
        if (!fds[i].revents)
            continue;
        // An ended process stays ended: its handle has told all it can.
        wake.processEnded = true;
        const qint64 processId = processIds.at(i - 2);
        wake.endedProcesses.append(processId);
        ::close(d->processHandles.take(processId));
    }
    return wake;
}

void ProcessWatch::interrupt()
{
    if (d->interrupter >= 0)
        ::eventfd_write(d->interrupter, 1);
}

} // namespace platform
