#pragma once
// The XDG autostart entry that starts the program at logon:
// $XDG_CONFIG_HOME/autostart/varodin.desktop (~/.config when the variable is unset).

#include <QString>

namespace platform::autostartentry {

QString filePath();

// The Exec= value that starts executablePath with "-autostart": the path quoted as the desktop
// entry format asks, so blanks and the format's special characters stay part of it.
QString execLine(const QString& executablePath);

// The whole entry.
QString text(const QString& executablePath);

} // namespace platform::autostartentry
