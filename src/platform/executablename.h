#pragma once
// The file name of one of the program's own executables (velk, Updater, CrashReporter) as it
// lies in the application directory. The rest of the code names them without a suffix.

#include <QString>

namespace platform {

// baseName (without a suffix) as the system names the program's file: unchanged on Linux,
// with ".exe" on Windows.
QString executableFileName(const QString& baseName);

// The device library's file name in the application directory: "libdc.so", "libdc.dll".
QString deviceLibraryFileName();

} // namespace platform
