// Large write-once blocks: zero-filled, writable over their whole size, gone after release.
#include "win32test.h"

#include "platform/win/largememory.h"

#include <cstdint>

namespace pw = platform::win;

namespace {

DWORD stateOf(const void* address)
{
    MEMORY_BASIC_INFORMATION information = {};
    if (VirtualQuery(address, &information, sizeof information) != sizeof information)
        return 0;
    return information.State;
}

} // namespace

WIN32_TEST(largeBlockIsZeroWritableAndReleased)
{
    // An update payload's size, not a multiple of any page size.
    const std::size_t size = 48 * 1024 * 1024 + 123;
    const pw::LargeBlock block = pw::allocateLargeBlock(size);
    CHECK(block.address != nullptr);
    CHECK(block.size >= size);
    if (block.largePages)
        CHECK_EQUAL(block.size % GetLargePageMinimum(), std::size_t(0));
    else
        win32test::note("ordinary pages (no right to lock pages in memory here)");
    auto* bytes = static_cast<unsigned char*>(block.address);
    for (std::size_t i = 0; i < size; i += 4096)
        CHECK_EQUAL(int(bytes[i]), 0);
    CHECK_EQUAL(int(bytes[size - 1]), 0);

    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + (i >> 12));
    std::uint64_t mismatches = 0;
    for (std::size_t i = 0; i < size; ++i)
        mismatches += bytes[i] != static_cast<unsigned char>(i * 7 + (i >> 12));
    CHECK_EQUAL(mismatches, std::uint64_t(0));
    CHECK_EQUAL(stateOf(bytes + size - 1), DWORD(MEM_COMMIT));

    pw::freeLargeBlock(block.address);
    CHECK_EQUAL(stateOf(block.address), DWORD(MEM_FREE));
    CHECK_EQUAL(stateOf(bytes + size - 1), DWORD(MEM_FREE));
}

WIN32_TEST(largeBlockOfNothingOrTooMuchIsNull)
{
    CHECK(pw::allocateLargeBlock(0).address == nullptr);
    // More than any address space holds: refused, nothing to free.
    const pw::LargeBlock huge = pw::allocateLargeBlock(SIZE_MAX - 4096);
    CHECK(huge.address == nullptr);
    CHECK_EQUAL(huge.size, std::size_t(0));
    pw::freeLargeBlock(nullptr);
}
