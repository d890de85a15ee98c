#pragma once
// The processes a user meets on the desktop, so that lists of running programs can show them
// first: the owners of the desktop's top-level windows, and the processes started from the
// same desktop session as this program.

#include <QSet>
#include <QString>

namespace platform {

struct DesktopProcesses {
    // Processes that own a top-level window of the desktop.
    QSet<qint64> withWindow;
    // Processes started from this program's desktop session (launchers, terminals, what they
    // started), this program's own process among them.
    QSet<qint64> inSession;
};

// Read now from the display and from the process table below processRoot (empty: the
// system's own). Each part is empty where it cannot be read (no display, no process table).
DesktopProcesses desktopProcesses(const QString& processRoot = QString());

} // namespace platform
