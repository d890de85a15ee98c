#pragma once
// The firmware image file of a firmware package ("update.bin"), shared by the client that
// flashes it and the tool that builds it. Little-endian layout:
//   0      8  product code (0x1016 for this keyboard)
//   8    256  unused (zero)
//   264  len  firmware data
//   66113  8  len, the firmware data's byte count
//   66121  4  CRC-32 of the firmware data, handed to the device's verification
// The file is 67170 bytes, the size of the buffer the client reads it into.
#include <QtGlobal>

struct FirmwareImageLayout
{
    static constexpr int fileSize = 67170;
    static constexpr int dataOffset = 264;
    static constexpr int lengthOffset = 66113;
    static constexpr int checkOffset = 66121;
    // The data ends before the length field, or the field would overwrite it.
    static constexpr int maximumDataLength = lengthOffset - dataOffset;
};
