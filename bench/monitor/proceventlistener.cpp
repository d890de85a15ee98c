/*
 * Subscribes to the kernel's process connector over netlink and records, per process id, when each
 * exec and each end happened and when it was read. The constructor starts a reader thread only if
 * joining the connector succeeds. That thread fills two tables under a mutex, and execOf and
 * exitOf poll those tables until the id appears or the wait runs out.
 */
#include "proceventlistener.h"

#include <linux/cn_proc.h>
#include <linux/connector.h>
#include <linux/netlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace {

bool sendListenRequest(int fd)
{
    // One zeroed netlink message carries a connector message addressed to the process connector,
    // whose payload asks it to start sending events.
    char buffer[NLMSG_SPACE(sizeof(cn_msg) + sizeof(proc_cn_mcast_op))] = {};
    auto* header = reinterpret_cast<nlmsghdr*>(buffer);
    header->nlmsg_len = NLMSG_LENGTH(sizeof(cn_msg) + sizeof(proc_cn_mcast_op));
    header->nlmsg_type = NLMSG_DONE;
    header->nlmsg_pid = 0;
    auto* message = static_cast<cn_msg*>(NLMSG_DATA(header));
    message->id.idx = CN_IDX_PROC;
    message->id.val = CN_VAL_PROC;
    message->len = sizeof(proc_cn_mcast_op);
    const proc_cn_mcast_op operation = PROC_CN_MCAST_LISTEN;
    std::memcpy(message->data, &operation, sizeof operation);
    return ::send(fd, buffer, header->nlmsg_len, 0) == ssize_t(header->nlmsg_len);
}

} // namespace

qint64 ProcEventListener::monotonicNs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

ProcEventListener::ProcEventListener()
{
    socketFd = ::socket(PF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_CONNECTOR);
    if (socketFd < 0)
        return;
    sockaddr_nl address {};
    address.nl_family = AF_NETLINK;
    // Joining the CN_IDX_PROC multicast group is what delivers the events; nl_pid 0 lets the
    // kernel pick this socket's port id.
    address.nl_groups = CN_IDX_PROC;
    address.nl_pid = 0;
    if (::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        !sendListenRequest(socketFd)) {
        ::close(socketFd);
        socketFd = -1;
        return;
    }
    // Started last, so isListening() is true exactly when the reader thread runs.
    thread = std::thread([this] { listen(); });
}

ProcEventListener::~ProcEventListener()
{
    stopping = true;
    // The reader sees the flag within one 100 ms poll time-out. It is joined before the socket
    // closes so it never reads a closed descriptor.
    if (thread.joinable())
        thread.join();
    if (socketFd >= 0)
        ::close(socketFd);
}

void ProcEventListener::listen()
{
    alignas(nlmsghdr) char buffer[8192];
    while (!stopping) {
        pollfd ready{socketFd, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0)
            continue;
        ssize_t received = ::recv(socketFd, buffer, sizeof buffer, 0);
        // Stamped right after recv and before parsing, so heardNs excludes the work of this loop.
        const qint64 heard = monotonicNs();
        if (received <= 0)
            continue;
        size_t length = size_t(received);
        for (auto* header = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(header, length);
             header = NLMSG_NEXT(header, length)) {
            const auto* message = static_cast<const cn_msg*>(NLMSG_DATA(header));
            const auto* event = reinterpret_cast<const proc_event*>(message->data);
            std::lock_guard<std::mutex> lock(mutex);
            // QHash::insert replaces an earlier entry, so a reused process id or a second exec
            // keeps only the latest times.
            if (event->what == proc_event::PROC_EVENT_EXEC) {
                execs.insert(event->event_data.exec.process_tgid,
                             Times{qint64(event->timestamp_ns), heard});
            } else if (event->what == proc_event::PROC_EVENT_EXIT &&
                       event->event_data.exit.process_pid == event->event_data.exit.process_tgid) {
                // Only the thread-group leader's exit is kept, so threads ending inside a process
                // do not count as the end of that process.
                exits.insert(event->event_data.exit.process_tgid,
                             Times{qint64(event->timestamp_ns), heard});
            }
        }
    }
}

std::optional<ProcEventListener::Times> ProcEventListener::find(const QHash<qint64, Times>& table,
                                                                qint64 processId, int waitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    // A do-while, so even a wait of 0 looks once. The lock is held only for the lookup and is
    // dropped during the 1 ms sleep so the reader can insert.
    do {
        {
            std::lock_guard<std::mutex> lock(mutex);
            const auto found = table.constFind(processId);
            if (found != table.constEnd())
                return *found;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

std::optional<ProcEventListener::Times> ProcEventListener::execOf(qint64 processId, int waitMs)
{
    return find(execs, processId, waitMs);
}

std::optional<ProcEventListener::Times> ProcEventListener::exitOf(qint64 processId, int waitMs)
{
    return find(exits, processId, waitMs);
}
