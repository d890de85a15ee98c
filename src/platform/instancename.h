#pragma once
// The name under which the copies of the program that one user starts find each other. Each
// user has a name of their own, so one user's running copy (or a socket file it left behind
// in a shared temporary folder) never stops another user's copy from starting.

#include <QString>

namespace platform {

// baseName made particular to the user running this process.
QString userInstanceName(const QString& baseName);

} // namespace platform
