#pragma once
// What a file dialog offers when the user picks a program: on Windows files named *.exe,
// elsewhere every file the user may run.

class QFileDialog;

namespace platform {

void offerPrograms(QFileDialog& dialog);

} // namespace platform
