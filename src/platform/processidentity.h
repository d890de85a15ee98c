#pragma once
// Who and what this process is, as the system says.

#include <QString>

namespace platform {

// The canonical path of this process's executable; empty when the system does not say.
QString runningExecutablePath();

// Whether the process runs as the superuser (root), which Chromium's sandbox refuses; Windows
// has no such user.
bool runsAsRoot();

} // namespace platform
