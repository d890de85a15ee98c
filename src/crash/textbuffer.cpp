/*
 * Appends text, decimal and hexadecimal numbers and GUIDs to a caller's buffer without library
 * calls. Every append goes through append(text, length), which either copies the whole piece and
 * terminates the text again, or copies nothing and sets the overflow flag. The flag is never
 * cleared, so each later append is refused too.
 */
#include "crash/textbuffer.h"

namespace crash {

TextBuffer::TextBuffer(char* storage, size_t capacity)
    : m_storage(storage), m_capacity(capacity)
{
    // A zero capacity leaves no room even for the NUL, so the buffer starts out overflowed and is
    // never written.
    if (m_capacity > 0)
        m_storage[0] = '\0';
    else
        m_overflowed = true;
}

TextBuffer& TextBuffer::append(const char* text)
{
    size_t length = 0;
    while (text[length] != '\0')
        ++length;
    return append(text, length);
}

TextBuffer& TextBuffer::append(const char* text, size_t length)
{
    // The >= keeps one byte for the NUL: with capacity 8 and 5 characters held, an append of 2
    // fits and one of 3 is refused.
    if (m_overflowed || length >= m_capacity - m_length) {
        m_overflowed = true;
        return *this;
    }
    for (size_t i = 0; i < length; ++i)
        m_storage[m_length + i] = text[i];
    m_length += length;
    m_storage[m_length] = '\0';
    return *this;
}

TextBuffer& TextBuffer::appendDecimal(int64_t value)
{
    char digits[24];
    size_t count = 0;
    // Negating in unsigned arithmetic also handles INT64_MIN, whose magnitude 9223372036854775808
    // fits a uint64_t. Digits are filled from the end of the 24-byte array, which has room for 20
    // digits and a sign.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        digits[sizeof digits - 1 - count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        digits[sizeof digits - 1 - count++] = '-';
    return append(digits + sizeof digits - count, count);
}

TextBuffer& TextBuffer::appendHex(uint64_t value, int minimumDigits)
{
    static const char hexDigits[] = "0123456789abcdef";
    char digits[16];
    int count = 0;
    do {
        digits[15 - count++] = hexDigits[value & 0xf];
        value >>= 4;
    } while ((value != 0 || count < minimumDigits) && count < 16);
    return append(digits + 16 - count, static_cast<size_t>(count));
}

TextBuffer& TextBuffer::appendGuid(const uint8_t* bytes)
{
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping. Bytes are printed in
        // the order given, two digits each.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            append("-", 1);
        appendHex(bytes[i], 2);
    }
    return *this;
}

} // namespace crash
