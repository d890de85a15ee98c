/*
 * Starts a program from inside a signal handler with a raw fork and execve, and learns whether the
 * execve failed. start makes a close-on-exec pipe, forks, and in the parent reads the pipe:
 * end-of-file means the program replaced the child, while four bytes are the child's error number.
 * runInChild moves the pipe's write end to descriptor 3, closes the descriptors above it, unblocks
 * signals, starts a session and runs the program.
 */
#include "crash/linux/reporterlauncher.h"

#include "crash/linux/rawsys.h"

#include <fcntl.h>
#include <unistd.h>

namespace crash {

int ReporterLauncher::start(const char* program, const char* argument)
{
    // The child reports a failed execve through this pipe; a successful one closes it (O_CLOEXEC).
    int errorPipe[2] = {-1, -1};
    // Without a pipe the launch still goes ahead: both ends become -1, so the parent reads nothing
    // and reports success.
    if (sys::makePipe(errorPipe, O_CLOEXEC) < 0)
        errorPipe[0] = errorPipe[1] = -1;
    pid_t child = sys::forkProcess();
    if (child == 0)
        runInChild(program, argument, errorPipe[1]);
    if (errorPipe[1] >= 0)
        sys::closeFile(errorPipe[1]);
    if (child < 0) {
        if (errorPipe[0] >= 0)
            sys::closeFile(errorPipe[0]);
        // forkProcess returns the negative error, so -child is the positive error number.
        return -child;
    }
    int childError = 0;
    ssize_t got = errorPipe[0] >= 0 ? sys::readSome(errorPipe[0], &childError, sizeof childError) : 0;
    if (errorPipe[0] >= 0)
        sys::closeFile(errorPipe[0]);
    // A full int in the pipe means execve failed and the child is about to exit with 127, so it is
    // reaped here. A short read or end-of-file means the program runs, and it is not waited for.
    if (got == sizeof childError) {
        sys::waitChild(child);
        return childError;
    }
    return 0;
}

void ReporterLauncher::runInChild(const char* program, const char* argument, int errorPipe)
{
    if (errorPipe >= 0 && errorPipe != 3) {
        // Keep only the standard descriptors and the error pipe, moved to 3.
        if (sys::duplicateTo(errorPipe, 3) == 3)
            errorPipe = 3;
    }
    // With the pipe at 3 the close starts at 4. Descriptor 3 came from duplicateTo, so it still
    // closes on a successful execve.
    sys::closeDescriptorsFrom(errorPipe == 3 ? 4 : 3);
    sys::unblockAllSignals();
    sys::startSession();
    char* const arguments[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
    // execute returns only when execve fails, with the negative error; negated, it is the value
    // the parent reads.
    int error = -sys::execute(program, arguments, environ);
    if (errorPipe >= 0)
        sys::writeAll(errorPipe, &error, sizeof error);
    sys::exitNow(127);
}

} // namespace crash
