#pragma once
// UTF-8 texts that stand for QStrings: which bytes a QString would give back unchanged, and the
// QString a text stands for, byte order marks included.

#include <QString>
#include <cstddef>
#include <string>

namespace utf8text {

// Whether data is well-formed UTF-8 (no stray or missing continuation bytes, no overlong forms,
// no surrogates, nothing above U+10FFFF): exactly the bytes that QString::fromUtf8 decodes
// without replacing anything.
bool isWellFormed(const char* data, std::size_t size);

// Whether text is well-formed and starts with no byte order mark: then QString::fromUtf8, and
// reading it as a UTF-8 text file, give the text whose toUtf8() is text itself.
bool isPlain(const std::string& text);

// The text whose toUtf8() is utf8, for well-formed utf8. Unlike QString::fromUtf8 it keeps a
// byte order mark at the start.
QString decode(const std::string& utf8);

// QString::fromUtf8(text).toUtf8(): what is no UTF-8 becomes U+FFFD and one byte order mark
// at the start goes. Costs a copy only where that changes something.
std::string viaQString(std::string text);

} // namespace utf8text
