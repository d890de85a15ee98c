/*
 * Blocks a thread until a command file lands in the inbox folder, a deadline passes, or another
 * thread calls wake. inotify reports renamed or closed files, an eventfd carries wakes, and wait
 * polls both before drain empties them. Without a watch, each wait retries it and sleeps at most
 * UnwatchedPause.
 */
#include "inboxwatch.h"

#include <QFile>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

InboxWatch::InboxWatch(const QString& inboxDir)
    : dir(inboxDir)
    , notifyFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    , wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    addWatch();
}

InboxWatch::~InboxWatch()
{
    if (notifyFd >= 0)
        close(notifyFd);
    if (wakeFd >= 0)
        close(wakeFd);
}

void InboxWatch::addWatch()
{
    if (notifyFd < 0)
        return;
    // Commands are renamed into place; a plain write shows as a closed file.
    watch = inotify_add_watch(notifyFd, QFile::encodeName(dir).constData(),
                              IN_MOVED_TO | IN_CLOSE_WRITE | IN_ONLYDIR);
}

void InboxWatch::wait(std::optional<Clock::time_point> until)
{
    if (!isWatching())
        addWatch();
    if (!isWatching()) {
        const Clock::time_point pauseEnd = Clock::now() + UnwatchedPause;
        until = until ? std::min(*until, pauseEnd) : pauseEnd;
    }
    int timeoutMs = -1;
    if (until) {
        // Rounded up so poll never returns early: 2.3 ms left waits 3 ms. A passed deadline clamps
        // to 0; no deadline keeps -1, waiting indefinitely.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now());
        timeoutMs = int(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 60000));
    }
    pollfd fds[2] = {{notifyFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    if (poll(fds, 2, timeoutMs) > 0)
        drain();
}

void InboxWatch::wake()
{
    const uint64_t one = 1;
    if (wakeFd >= 0)
        (void)!write(wakeFd, &one, sizeof one);
}

void InboxWatch::drain()
{
    uint64_t count = 0;
    // One read returns the counter and resets it, merging several wakes.
    if (wakeFd >= 0)
        (void)!read(wakeFd, &count, sizeof count);
    if (notifyFd < 0)
        return;
    alignas(inotify_event) char events[4096];
    ssize_t length = 0;
    // Ends once the nonblocking queue is empty; each event is followed by len name bytes.
    while ((length = read(notifyFd, events, sizeof events)) > 0) {
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + offset);
            // The folder went away (or was replaced): watch it again when it is back.
            if (event->mask & IN_IGNORED)
                watch = -1;
            offset += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
}
