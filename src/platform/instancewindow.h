#pragma once
// Finds a top-level window of another process by process id and title, and brings it to the
// foreground with the keyboard focus.

#include <QRegularExpression>

namespace platform {

// The first top-level window of processId whose title (at most 1023 characters, empty titles
// skipped) matches titlePattern is activated. False when none qualifies.
bool activateWindowOfProcess(quint64 processId, const QRegularExpression& titlePattern);

} // namespace platform
