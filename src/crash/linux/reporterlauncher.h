#pragma once
// Starts the crash reporter from inside a signal handler: a raw fork, then execve of a path
// prepared in advance, with one argument, the parent's environment, all signals unblocked, no
// inherited descriptors beyond the standard three, in a session of its own. The reporter is
// not waited for.

namespace crash {

class ReporterLauncher {
public:
    // Returns 0 when the program runs, otherwise the system error number of the failed start.
    static int start(const char* program, const char* argument);

private:
    [[noreturn]] static void runInChild(const char* program, const char* argument, int errorPipe);
};

} // namespace crash
