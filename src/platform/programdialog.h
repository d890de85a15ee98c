#pragma once
// An open-file dialog that offers the programs of the system: on Windows files named *.exe,
// elsewhere every file the user may run.

#include <QString>

class QWidget;

namespace platform {

// Modal; the chosen file's path, or an empty text when the user cancelled.
QString getOpenProgramFileName(QWidget* parent, const QString& caption, const QString& folder);

} // namespace platform
