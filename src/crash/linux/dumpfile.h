#pragma once
// Sequential writing of a minidump file: every block is appended at the end and located by its
// offset (RVA), the header and directory are filled in last. Signal-handler safe; after the
// first failed write every further call is a no-op and `failed()` is true.

#include "crash/minidumpformat.h"

#include <cstddef>
#include <cstdint>

namespace crash {

class DumpFile {
public:
    explicit DumpFile(int fd);

    // Leaves `size` zero bytes to be written later with writeAt; returns their offset.
    uint32_t reserve(uint32_t size);
    mdmp::LocationDescriptor append(const void* data, size_t size);
    // Appends memory of this process in place (the caller checked that it is readable).
    mdmp::LocationDescriptor appendMemory(uint64_t address, size_t size);
    // Appends a length-prefixed UTF-16 string converted from UTF-8; `scratch` holds the text.
    uint32_t appendString(const char* utf8, size_t length, char16_t* scratch, size_t scratchCapacity);
    // Copies a whole file (a /proc text) to the end of the dump.
    mdmp::LocationDescriptor appendFileContents(const char* path, char* buffer, size_t bufferSize);
    void writeAt(uint32_t rva, const void* data, size_t size);

    uint32_t size() const { return m_size; }
    bool failed() const { return m_failed; }

private:
    void alignTo8();
    bool grow(size_t size, uint32_t& rva);

    int m_fd;
    uint32_t m_size = 0;
    bool m_failed = false;
};

} // namespace crash
