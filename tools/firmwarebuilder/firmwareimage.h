#pragma once
// Builds the firmware image file that the flashing sequence reads from the firmware package
// ("update.bin"). Little-endian layout:
//   0      8  product code
//   8    256  unused (zero)
//   264  len  firmware data
//   66113  8  len, the firmware data's byte count
//   66121  4  CRC-32 of the firmware data, handed to the device's verification
// The file is 67170 bytes, the size of the buffer the client reads it into.
#include <QByteArray>
#include <QString>

class FirmwareImage
{
public:
    static constexpr quint64 defaultProductCode = 0x1016;
    static constexpr int imageSize = 67170;
    static constexpr int dataOffset = 264;
    static constexpr int lengthOffset = 66113;
    static constexpr int checkOffset = 66121;
    // The data ends before the length field, or the field would overwrite it.
    static constexpr int maximumDataLength = lengthOffset - dataOffset;

    // The image, or an empty array with *error set when the data does not fit.
    static QByteArray build(quint64 productCode, const QByteArray& data, QString* error);
    static quint32 checkValue(const QByteArray& data);
};
