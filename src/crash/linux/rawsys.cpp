/*
 * Thin wrappers that issue Linux system calls through syscall() directly, each reporting failure
 * as a negative errno value through checked. The read, write and wait wrappers retry calls
 * interrupted by a signal, and the write wrappers loop until every byte is out. randomBytes falls
 * back to /dev/urandom when getrandom cannot fill the buffer.
 */
#include "crash/linux/rawsys.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace crash::sys {

namespace {

// The C library's syscall() reports failures through errno; turn them into -errno.
long checked(long result)
{
    // errno must be read right after the call, so the result is passed in directly.
    return result < 0 ? -errno : result;
}

} // namespace

int openFile(const char* path, int flags, int mode)
{
    // O_CLOEXEC is always added to the caller's flags.
    return static_cast<int>(checked(syscall(SYS_openat, AT_FDCWD, path, flags | O_CLOEXEC, mode)));
}

ssize_t readSome(int fd, void* buffer, size_t size)
{
    for (;;) {
        long result = checked(syscall(SYS_read, fd, buffer, size));
        if (result != -EINTR)
            return result;
    }
}

bool writeAll(int fd, const void* data, size_t size)
{
    auto bytes = static_cast<const char*>(data);
    while (size > 0) {
        long written = checked(syscall(SYS_write, fd, bytes, size));
        if (written == -EINTR)
            continue;
        // A write of 0 bytes counts as failure, so the loop cannot spin.
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool writeAllAt(int fd, const void* data, size_t size, uint64_t offset)
{
    auto bytes = static_cast<const char*>(data);
    while (size > 0) {
        long written = checked(syscall(SYS_pwrite64, fd, bytes, size, offset));
        if (written == -EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<size_t>(written);
        // pwrite leaves the file offset alone, so the offset is advanced here.
        offset += static_cast<uint64_t>(written);
    }
    return true;
}

int syncAndClose(int fd)
{
    long synced = checked(syscall(SYS_fdatasync, fd));
    long closed = checked(syscall(SYS_close, fd));
    // Returns the sync error first, else the close error, else 0; EINTR from close counts as
    // success because Linux releases the descriptor even then.
    return static_cast<int>(synced < 0 ? synced : (closed < 0 && closed != -EINTR ? closed : 0));
}

void removeFile(const char* path)
{
    syscall(SYS_unlinkat, AT_FDCWD, path, 0);
}

void closeFile(int fd)
{
    syscall(SYS_close, fd);
}

void writeText(int fd, const char* text)
{
    size_t length = 0;
    while (text[length] != '\0')
        ++length;
    writeAll(fd, text, length);
}

pid_t processId()
{
    return static_cast<pid_t>(syscall(SYS_getpid));
}

pid_t threadId()
{
    return static_cast<pid_t>(syscall(SYS_gettid));
}

void sendToThisThread(int signalNumber)
{
    // tgkill targets this very thread rather than any thread of the process.
    syscall(SYS_tgkill, processId(), threadId(), signalNumber);
}

uint32_t secondsSinceEpoch()
{
    struct timespec now {};
    if (syscall(SYS_clock_gettime, CLOCK_REALTIME, &now) != 0)
        return 0;
    // Truncated to 32 bits.
    return static_cast<uint32_t>(now.tv_sec);
}

bool randomBytes(void* buffer, size_t size)
{
    auto bytes = static_cast<char*>(buffer);
    size_t filled = 0;
    while (filled < size) {
        long got = checked(syscall(SYS_getrandom, bytes + filled, size - filled, 0));
        if (got == -EINTR)
            continue;
        // When getrandom fails or returns nothing, the fallback continues from the bytes already
        // filled rather than starting over.
        if (got <= 0)
            break;
        filled += static_cast<size_t>(got);
    }
    if (filled == size)
        return true;
    int fd = openFile("/dev/urandom", O_RDONLY);
    if (fd < 0)
        return false;
    while (filled < size) {
        ssize_t got = readSome(fd, bytes + filled, size - filled);
        if (got <= 0)
            break;
        filled += static_cast<size_t>(got);
    }
    closeFile(fd);
    return filled == size;
}

pid_t forkProcess()
{
    // The raw call bypasses the C library's fork wrapper, so atfork handlers do not run.
    return static_cast<pid_t>(checked(syscall(SYS_fork)));
}

int makePipe(int fds[2], int flags)
{
    return static_cast<int>(checked(syscall(SYS_pipe2, fds, flags)));
}

int execute(const char* path, char* const argv[], char* const envp[])
{
    return static_cast<int>(checked(syscall(SYS_execve, path, argv, envp)));
}

int waitChild(pid_t pid)
{
    int status = 0;
    for (;;) {
        long result = checked(syscall(SYS_wait4, pid, &status, 0, nullptr));
        if (result != -EINTR)
            return result < 0 ? static_cast<int>(result) : status;
    }
}

void exitNow(int status)
{
    // exit_group does not return; the loop keeps this function from ever returning.
    for (;;)
        syscall(SYS_exit_group, status);
}

void unblockAllSignals()
{
    sigset_t none;
    sigemptyset(&none);
    // The size argument is the kernel's 8-byte signal set, not the larger sigset_t of the C
    // library.
    syscall(SYS_rt_sigprocmask, SIG_SETMASK, &none, nullptr, sizeof(uint64_t));
}

void closeDescriptorsFrom(int firstFd)
{
    if (syscall(SYS_close_range, firstFd, ~0U, 0) == 0)
        return;
    // When close_range fails, descriptors are closed one by one up to 4096.
    for (int fd = firstFd; fd < 4096; ++fd)
        syscall(SYS_close, fd);
}

int duplicateTo(int fd, int target)
{
    // dup3 also marks target close-on-exec, and it fails when fd equals target.
    return static_cast<int>(checked(syscall(SYS_dup3, fd, target, O_CLOEXEC)));
}

void startSession()
{
    syscall(SYS_setsid);
}

} // namespace crash::sys
