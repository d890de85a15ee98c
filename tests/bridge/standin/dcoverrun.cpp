// A stand-in device library with dcRead only. It fills the caller's whole 2048-byte block:
// zeros for the bytes asked for and a marker in the block's last byte, as a library that
// always transfers a full block would. Every other entry point is missing.

#include "device/libdc_abi.h"

#include <cstring>

extern "C" __attribute__((visibility("default"))) int32_t
dcRead(const char16_t*, const char16_t*, int32_t, uint8_t* buffer, int32_t size, int32_t)
{
    if (!buffer || size < 0 || size > libdc::DataBlockSize)
        return 1;
    std::memset(buffer, 0, size_t(libdc::DataBlockSize));
    buffer[libdc::DataBlockSize - 1] = 0x5A;
    return 0;
}
