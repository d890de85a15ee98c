#pragma once
#include <QtGlobal>

namespace platform {

// A zero-filled block of memory for tens of megabytes that are written once and then read,
// such as a decompressed update payload. The system backs it with large pages where it can,
// so filling it costs a fraction of the page faults of ordinary memory.
class LargeBuffer
{
public:
    explicit LargeBuffer(qint64 size);
    ~LargeBuffer();
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;

    // Null when the memory could not be had.
    char* data() const { return bytes; }
    qint64 size() const { return length; }

private:
    char* bytes = nullptr;
    qint64 length = 0;
    qint64 mappedLength = 0;
};

} // namespace platform
