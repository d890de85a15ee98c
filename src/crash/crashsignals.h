#pragma once
// The signal-level part of the crash handler: on a crash signal it writes a minidump named
// "<guid>.dmp" into the dump folder, starts the reporter with the dump's path as its one
// argument and lets the process die with the signal's default action. Everything the handler
// uses is prepared and reserved here, at installation.

#include <QByteArray>
#include <QString>

namespace crash {

class CrashSignals {
public:
    // Paths are in the file-name encoding. Installs once per process; returns false with
    // `error` set when a handler exists already or the installation failed.
    static bool install(const QByteArray& dumpFolder, const QByteArray& reporterPath,
                        const QByteArray& annotations, QString* error);
    static bool isInstalled();
};

} // namespace crash
