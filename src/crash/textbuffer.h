#pragma once
// Text assembly into a caller's fixed buffer, usable inside a signal handler: no allocation,
// no locale, no stdio. The text stays NUL-terminated; an append that does not fit leaves the
// buffer unchanged and marks it as overflowed.

#include <cstddef>
#include <cstdint>

namespace crash {

class TextBuffer {
public:
    TextBuffer(char* storage, size_t capacity);

    TextBuffer& append(const char* text);
    TextBuffer& append(const char* text, size_t length);
    TextBuffer& appendDecimal(int64_t value);
    TextBuffer& appendHex(uint64_t value, int minimumDigits = 1);
    // 16 bytes as a GUID text in the 8-4-4-4-12 form, lowercase.
    TextBuffer& appendGuid(const uint8_t* bytes);

    const char* text() const { return m_storage; }
    size_t length() const { return m_length; }
    bool overflowed() const { return m_overflowed; }

private:
    char* m_storage;
    size_t m_capacity;
    size_t m_length = 0;
    bool m_overflowed = false;
};

} // namespace crash
