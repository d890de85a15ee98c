#pragma once
#include <QString>
#include <QStringList>

namespace platform {

// Starts a program without waiting for it and without tying it to this process; it goes on
// after this process ends. With elevated, the start asks the system for administrator rights
// first (pkexec on Linux, the shell's "runas" verb on Windows). False when the program could
// not be started.
bool startDetached(const QString& program, const QStringList& arguments,
                   const QString& workingDirectory, bool elevated, QString* error = nullptr);

} // namespace platform
