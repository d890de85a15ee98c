// A small program that installs the crash handler the way the shell does (dump folder and
// reporter in its own directory) and then crashes as its first argument says:
//   nullwrite  write through a null pointer (SIGSEGV)
//   divide     integer division by zero (SIGFPE)
//   abort      abort() (SIGABRT)
//   wait       print "ready" and wait for a signal sent from outside
// Built with frame pointers and debug information so that a stack walk names its functions.

#include "crash/crashhandler.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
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
    else if (strcmp(mode, "wait") == 0)
        waitForSignal();
    fprintf(stderr, "unknown mode \"%s\"\n", mode);
    return 2;
}
