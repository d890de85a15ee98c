#pragma once
// Large blocks of memory straight from the system (VirtualAlloc), for tens of megabytes that
// are written once and then read: committed, zero-filled, readable and writable, released in
// one call. Large pages (MEM_LARGE_PAGES, one translation entry per 2 MiB instead of per
// 4 KiB) where the user holds the right to lock pages in memory; ordinary pages otherwise.

#include <cstddef>

namespace platform::win {

struct LargeBlock {
    void* address = nullptr; // null when the memory could not be had
    std::size_t size = 0;    // committed bytes, at least the size asked for
    bool largePages = false;
};

LargeBlock allocateLargeBlock(std::size_t bytes);
// Releases a block from allocateLargeBlock; harmless for null.
void freeLargeBlock(void* address);

} // namespace platform::win
