#pragma once
#include <QString>

namespace platform {

// The user's documents folder, created when missing; empty when it cannot be found.
QString documentsFolder();

} // namespace platform
