#pragma once
// Whole text files as the program keeps them: UTF-8 without a byte order mark, line ends in
// the platform's text mode. A write goes to a temporary file that is renamed over the target
// once it is complete, so a crash or a full disk never leaves a truncated file behind.

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>

namespace platform {

// The file's text; nothing when it cannot be opened.
std::optional<QString> readTextFile(const QString& path);

// The file's bytes as they are on disk; nothing when it cannot be opened. For a caller that
// keeps UTF-8 and decodes only what is not.
std::optional<std::string> readFileBytes(const QString& path);

// Replaces the file with text. False, with the old file untouched, when the text could not be
// written completely.
bool writeTextFileAtomically(const QString& path, const QString& text);

// The same for a text already in UTF-8: writes what writeTextFileAtomically writes for the
// text that utf8 decodes to, without decoding it.
bool writeUtf8TextFileAtomically(const QString& path, const QByteArray& utf8);

} // namespace platform
