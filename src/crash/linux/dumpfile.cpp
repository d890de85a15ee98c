/*
 * Builds a minidump file by positioned writes: m_size is both the file length so far and the
 * offset the next block gets, and blocks start on 8-byte boundaries. A failed write or a size past
 * 0x7fffffff sets m_failed, which stays set and makes later appends return zero locations, so a
 * caller can check once at the end. reserve claims a zeroed block whose content writeAt fills in
 * later.
 */
#include "crash/linux/dumpfile.h"

#include "crash/linux/rawsys.h"

#include <fcntl.h>

namespace crash {

namespace {

constexpr uint32_t kMaxDumpSize = 0x7fffffff;

// Decodes UTF-8 into UTF-16; malformed bytes become U+FFFD. Returns the UTF-16 length.
size_t utf8ToUtf16(const char* in, size_t length, char16_t* out, size_t capacity)
{
    size_t used = 0;
    size_t i = 0;
    // Stops while two units and a terminator still fit, so a surrogate pair never runs past
    // capacity and appendString can add its terminating zero.
    while (i < length && used + 2 < capacity) {
        auto lead = static_cast<unsigned char>(in[i]);
        int extra = lead < 0x80 ? 0 : (lead & 0xe0) == 0xc0 ? 1 : (lead & 0xf0) == 0xe0 ? 2
                  : (lead & 0xf8) == 0xf0 ? 3 : -1;
        uint32_t code = extra == 0 ? lead : extra == 1 ? lead & 0x1f : extra == 2 ? lead & 0x0f : lead & 0x07;
        // A sequence cut off by the end of the input is invalid.
        bool valid = extra >= 0 && i + static_cast<size_t>(extra) < length;
        for (int k = 1; valid && k <= extra; ++k) {
            auto next = static_cast<unsigned char>(in[i + static_cast<size_t>(k)]);
            valid = (next & 0xc0) == 0x80;
            code = (code << 6) | (next & 0x3f);
        }
        if (!valid || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
            // A bad lead or continuation byte gives one U+FFFD and skips only that byte, so the
            // next byte is decoded afresh.
            out[used++] = 0xfffd;
            ++i;
            continue;
        }
        i += static_cast<size_t>(extra) + 1;
        // Code points above U+FFFF become a surrogate pair: U+1F600 gives 0xD83D 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out[used++] = static_cast<char16_t>(0xd800 + (code >> 10));
            out[used++] = static_cast<char16_t>(0xdc00 + (code & 0x3ff));
        } else {
            out[used++] = static_cast<char16_t>(code);
        }
    }
    return used;
}

} // namespace

DumpFile::DumpFile(int fd)
    : m_fd(fd)
{
}

bool DumpFile::grow(size_t size, uint32_t& rva)
{
    // Written as size > max - m_size so the check cannot wrap: at m_size 0x7ffffff0 a request of
    // 0x20 fails.
    if (m_failed || size > kMaxDumpSize - m_size) {
        m_failed = true;
        return false;
    }
    rva = m_size;
    m_size += static_cast<uint32_t>(size);
    return true;
}

void DumpFile::alignTo8()
{
    static const char zeros[8] = {};
    // E.g. m_size 13 gets 3 bytes of padding to reach 16; 16 gets none.
    uint32_t padding = (8 - (m_size & 7)) & 7;
    if (padding != 0)
        append(zeros, padding);
}

uint32_t DumpFile::reserve(uint32_t size)
{
    alignTo8();
    uint32_t rva = 0;
    if (!grow(size, rva))
        return 0;
    // Extend the file so that the block reads as zeros until it is written.
    static const char zero = 0;
    if (size > 0 && !sys::writeAllAt(m_fd, &zero, 1, rva + size - 1))
        m_failed = true;
    return rva;
}

mdmp::LocationDescriptor DumpFile::append(const void* data, size_t size)
{
    uint32_t rva = 0;
    if (!grow(size, rva))
        return {0, 0};
    if (!sys::writeAllAt(m_fd, data, size, rva)) {
        m_failed = true;
        return {0, 0};
    }
    return {static_cast<uint32_t>(size), rva};
}

mdmp::LocationDescriptor DumpFile::appendMemory(uint64_t address, size_t size)
{
    alignTo8();
    return append(reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), size);
}

uint32_t DumpFile::appendString(const char* utf8, size_t length, char16_t* scratch, size_t scratchCapacity)
{
    alignTo8();
    size_t units = utf8ToUtf16(utf8, length, scratch, scratchCapacity);
    scratch[units] = 0;
    uint32_t byteLength = static_cast<uint32_t>(units * sizeof(char16_t));
    // The length prefix counts bytes without the terminator: "ab" gives 4, followed by six bytes
    // including the zero.
    mdmp::LocationDescriptor prefix = append(&byteLength, sizeof byteLength);
    append(scratch, (units + 1) * sizeof(char16_t));
    // The returned offset is the length prefix's; 0 means a write failed.
    return m_failed ? 0 : prefix.rva;
}

mdmp::LocationDescriptor DumpFile::appendFileContents(const char* path, char* buffer, size_t bufferSize)
{
    alignTo8();
    int fd = sys::openFile(path, O_RDONLY);
    // A file that cannot be opened yields an empty location, having written only alignment
    // padding.
    if (fd < 0)
        return {0, 0};
    uint32_t start = m_size;
    for (;;) {
        ssize_t got = sys::readSome(fd, buffer, bufferSize);
        // Reading stops at end of file or on an error; what was read so far stays in the dump.
        if (got <= 0)
            break;
        append(buffer, static_cast<size_t>(got));
    }
    sys::closeFile(fd);
    return {m_failed ? 0 : m_size - start, m_failed ? 0 : start};
}

void DumpFile::writeAt(uint32_t rva, const void* data, size_t size)
{
    if (!m_failed && !sys::writeAllAt(m_fd, data, size, rva))
        m_failed = true;
}

} // namespace crash
