// A small program that installs the crash handler the way the shell does (dump folder and
// reporter in its own directory) and then crashes as its first argument says:
//   nullwrite  write through a null pointer (SIGSEGV)
//   divide     integer division by zero (SIGFPE)
//   abort      abort() (SIGABRT)
//   thread     write through a null pointer in a second thread (SIGSEGV)
//   overflow   endless recursion until the stack runs out (SIGSEGV on the signal stack)
//   wait       print "ready" and wait for a signal sent from outside
// Built with frame pointers and debug information so that a stack walk names its functions.

#include "crash/crashhandler.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

extern "C" {

__attribute__((noinline)) void crashByNullWrite()
{
    volatile int* nowhere = nullptr;
    *nowhere = 42;
}

__attribute__((noinline)) int crashByDivision(volatile int divisor)
{
    return 1000 / divisor;
}

__attribute__((noinline)) void crashByAbort()
{
    abort();
}

__attribute__((noinline)) int overflowStack(int depth)
{
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    return overflowStack(depth + 1) + frame[0];
}

__attribute__((noinline)) void crashInThread()
{
    std::thread worker(crashByNullWrite);
    worker.join();
}

__attribute__((noinline)) void waitForSignal()
{
    printf("ready\n");
    fflush(stdout);
    for (;;)
        pause();
}

}

int main(int argc, char** argv)
{
    // The default action of a crash signal may write a core file; the tests want none.
    struct rlimit noCore {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // A bounded stack, so that the endless recursion ends the same way everywhere.
    struct rlimit stack {8 << 20, 8 << 20};
    setrlimit(RLIMIT_STACK, &stack);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral("4.3.2-test"));
    const QString appDir = QCoreApplication::applicationDirPath();
    bool installed = crash::installHandler(appDir, QStringLiteral("CrashReporter"));
    bool installedAgain = crash::installHandler(appDir + "/elsewhere", QStringLiteral("Other"));
    printf("installed=%d again=%d\n", installed, installedAgain);
    fflush(stdout);

    const char* mode = argc > 1 ? argv[1] : "";
    if (strcmp(mode, "nullwrite") == 0)
        crashByNullWrite();
    else if (strcmp(mode, "divide") == 0)
        return crashByDivision(0);
    else if (strcmp(mode, "abort") == 0)
        crashByAbort();
    else if (strcmp(mode, "thread") == 0)
        crashInThread();
    else if (strcmp(mode, "overflow") == 0)
        return overflowStack(0);
    else if (strcmp(mode, "wait") == 0)
        waitForSignal();
    fprintf(stderr, "unknown mode \"%s\"\n", mode);
    return 2;
}
