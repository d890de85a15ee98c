/*
 * Maps a private anonymous block rounded up to whole 2 MiB pages and asks for huge pages; a
 * non-positive size or failed mapping leaves the buffer empty.
 */
#include "platform/largebuffer.h"

#include <sys/mman.h>

namespace platform {

namespace {

constexpr qint64 largePage = 2 * 1024 * 1024;

} // namespace

LargeBuffer::LargeBuffer(qint64 size)
{
    if (size <= 0)
        return;
    // Rounds up to whole large pages: a request of 3 MiB maps 4 MiB.
    mappedLength = (size + largePage - 1) / largePage * largePage;
    void* mapped = ::mmap(nullptr, size_t(mappedLength), PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        mappedLength = 0;
        return;
    }
    // Transparent huge pages where the system allows them; ordinary pages otherwise.
    ::madvise(mapped, size_t(mappedLength), MADV_HUGEPAGE);
    bytes = static_cast<char*>(mapped);
    length = size;
}

LargeBuffer::~LargeBuffer()
{
    if (bytes)
        ::munmap(bytes, size_t(mappedLength));
}

} // namespace platform
