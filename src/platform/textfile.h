#pragma once
// Whole text files as the program keeps them: UTF-8 without a byte order mark, line ends in
// the platform's text mode. A write goes to a temporary file that is renamed over the target
// once it is complete, so a crash or a full disk never leaves a truncated file behind.

#include <QString>
#include <optional>

namespace platform {

// The file's text; nothing when it cannot be opened.
std::optional<QString> readTextFile(const QString& path);

// Replaces the file with text. False, with the old file untouched, when the text could not be
// written completely.
bool writeTextFileAtomically(const QString& path, const QString& text);

} // namespace platform
