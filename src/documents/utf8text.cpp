#include "documents/utf8text.h"

#include <cstdint>
#include <cstring>

namespace utf8text {

namespace {

const char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr std::size_t kByteOrderMarkSize = 3;

bool startsWithByteOrderMark(const std::string& text, std::size_t from)
{
    return text.compare(from, kByteOrderMarkSize, kByteOrderMark) == 0;
}

// The length of the sequence that starts at lead (a byte of 0x80 or more) when it is
// well-formed, else 0. The ranges are those of the Unicode standard's table of well-formed
// UTF-8 byte sequences.
std::size_t sequenceLength(const unsigned char* lead, const unsigned char* end)
{
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (*lead >= 0xC2 && *lead <= 0xDF) {
        length = 2;
    } else if (*lead >= 0xE0 && *lead <= 0xEF) {
        length = 3;
        low = *lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        high = *lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (*lead >= 0xF0 && *lead <= 0xF4) {
        length = 4;
        low = *lead == 0xF0 ? 0x90 : 0x80;  // no overlong forms
        high = *lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (std::size_t(end - lead) < length || lead[1] < low || lead[1] > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if ((lead[i] & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

} // namespace

bool isWellFormed(const char* data, std::size_t size)
{
    const auto* byte = reinterpret_cast<const unsigned char*>(data);
    const unsigned char* const end = byte + size;
    while (byte < end) {
        // Documents are mostly ASCII: eight bytes at a time while no high bit is set.
        std::uint64_t word;
        while (end - byte >= 8 && (std::memcpy(&word, byte, 8), (word & 0x8080808080808080u) == 0))
            byte += 8;
        if (byte == end)
            break;
        if (*byte < 0x80) {
            ++byte;
            continue;
        }
        const std::size_t length = sequenceLength(byte, end);
        if (length == 0)
            return false;
        byte += length;
    }
    return true;
}

bool isPlain(const std::string& text)
{
    return isWellFormed(text.data(), text.size()) && !startsWithByteOrderMark(text, 0);
}

QString decode(const std::string& utf8)
{
    // QString::fromUtf8 drops a byte order mark at the start, and only there.
    std::size_t marks = 0;
    while (startsWithByteOrderMark(utf8, marks * kByteOrderMarkSize))
        ++marks;
    if (marks == 0)
        return QString::fromUtf8(utf8.data(), int(utf8.size()));
    const std::size_t from = marks * kByteOrderMarkSize;
    return QString(int(marks), QChar(0xFEFF))
           + QString::fromUtf8(utf8.data() + from, int(utf8.size() - from));
}

std::string viaQString(std::string text)
{
    if (isPlain(text))
        return text;
    return QString::fromUtf8(text.data(), int(text.size())).toStdString();
}

} // namespace utf8text
