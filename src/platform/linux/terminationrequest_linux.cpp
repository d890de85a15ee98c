/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call on the context's thread: the handler writes one
 * byte into a socket pair, and a socket notifier drains it and runs the callback.
 */
#include "platform/terminationrequest.h"

#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// The signal handler only writes one byte; the notifier reads it on the GUI thread.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    // The write may change errno, which the interrupted code may still be reading, so it is put
    // back.
    const int savedErrno = errno;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

void watchTerminationRequests(QObject* context, std::function<void()> onRequest)
{
    static QPointer<QSocketNotifier> notifier;
    if (signalPipe[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0)
            return;
    }
    // A second call replaces the earlier notifier and callback while keeping the same pair; the
    // QPointer is null once the old context destroyed it.
    delete notifier;
    notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context,
                     [handler = std::move(onRequest)] {
                         char bytes[16];
                         // Several signals before the notifier fires leave several bytes; all are
                         // drained so the callback runs once for them.
                         while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
                         }
                         handler();
                     });
    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signalNumber, &action, nullptr);
}

} // namespace platform
