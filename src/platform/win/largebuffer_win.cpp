#include "platform/largebuffer.h"

#include "platform/win/largememory.h"

#include <cstddef>
#include <limits>

namespace platform {

LargeBuffer::LargeBuffer(qint64 size)
{
    if (size <= 0 || quint64(size) > std::numeric_limits<std::size_t>::max())
        return;
    const win::LargeBlock block = win::allocateLargeBlock(std::size_t(size));
    if (!block.address)
        return;
    bytes = static_cast<char*>(block.address);
    length = size;
    mappedLength = qint64(block.size);
}

LargeBuffer::~LargeBuffer()
{
    win::freeLargeBlock(bytes);
}

} // namespace platform
