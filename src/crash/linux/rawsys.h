#pragma once
// Thin wrappers over Linux system calls for code that runs inside a signal handler. They go
// straight to the kernel (no stdio, no allocation, no fork handlers, no locks) and return the
// kernel's result: a negative value is a failure.

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace crash::sys {

int openFile(const char* path, int flags, int mode = 0);
ssize_t readSome(int fd, void* buffer, size_t size);
bool writeAll(int fd, const void* data, size_t size);
bool writeAllAt(int fd, const void* data, size_t size, uint64_t offset);
// 0, or the negative error of the sync or of the close.
int syncAndClose(int fd);
void removeFile(const char* path);
void closeFile(int fd);
void writeText(int fd, const char* text);

pid_t processId();
pid_t threadId();
void sendToThisThread(int signalNumber);
uint32_t secondsSinceEpoch();
bool randomBytes(void* buffer, size_t size);

// fork() without the C library's fork handlers; 0 in the child, the child's id in the parent.
pid_t forkProcess();
int makePipe(int fds[2], int flags);
int execute(const char* path, char* const argv[], char* const envp[]);
int waitChild(pid_t pid);
[[noreturn]] void exitNow(int status);
void unblockAllSignals();
void closeDescriptorsFrom(int firstFd);
// dup3(): `fd` again as `target`, closed on execve.
int duplicateTo(int fd, int target);
void startSession();

} // namespace crash::sys
