#pragma once
// The process's crash handler. Installed once, early in start-up: a crash (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT) then leaves a minidump "<guid>.dmp" in the dump folder and starts
// the crash reporter with the dump's path as its one argument.

#include <QByteArray>
#include <QString>

namespace crash {

class CrashHandler {
public:
    // Installs the handler unless one exists. The reporter is found by `reporterPath`.
    // Returns true when this call installed it; false when one existed already (nothing
    // changes) or the installation failed (logged). Call on the main thread: its signal stack
    // is the calling thread's.
    static bool install(const QString& dumpFolder, const QString& reporterName);
    static bool isInstalled();

    // The reporter program for `name`: an absolute name as it is; a name that exists relative
    // to the current directory, made absolute; otherwise `name` in `applicationDir`.
    static QString reporterPath(const QString& name, const QString& applicationDir);

private:
    static QByteArray annotations();
};

inline bool installHandler(const QString& dumpFolder, const QString& reporterName)
{
    return CrashHandler::install(dumpFolder, reporterName);
}

} // namespace crash
