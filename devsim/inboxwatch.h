#pragma once
// How the simulator's thread sleeps until there is work: a command file arriving in the inbox
// (inotify), a wake-up from another thread (an eventfd), or a time-out for a change that is due.
// Without a watch on the inbox (inotify unavailable, the folder removed) waits are capped at a
// pause, so that commands are still picked up, and the watch is tried again.

#include <QString>

#include <chrono>
#include <optional>

class InboxWatch {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds UnwatchedPause{250};

    explicit InboxWatch(const QString& inboxDir);
    ~InboxWatch();
    InboxWatch(const InboxWatch&) = delete;
    InboxWatch& operator=(const InboxWatch&) = delete;

    bool isWatching() const { return watch >= 0; }

    // Sleeps until the inbox changes, wake() is called or until (when given) is reached.
    void wait(std::optional<Clock::time_point> until);
    // Ends a wait at once, or the next one when nobody waits; callable from any thread.
    void wake();

private:
    void addWatch();
    void drain();

    QString dir;
    int notifyFd = -1;
    int wakeFd = -1;
    int watch = -1;
};
