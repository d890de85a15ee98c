/*
 * Lays raw firmware data into a zero-filled image of fileSize bytes. The product code goes first,
 * the data at dataOffset, and the data's length and CRC-32 at their layout offsets, all
 * little-endian.
 */
#include "firmwareimage.h"

#include <QtEndian>

#include <lzma.h>

namespace {

template <typename T>
QByteArray littleEndian(T value)
{
    QByteArray bytes(int(sizeof(T)), '\0');
    qToLittleEndian<T>(value, bytes.data());
    return bytes;
}

} // namespace

QByteArray FirmwareImage::build(quint64 productCode, const QByteArray& data, QString* error)
{
    // Oversized data is refused before anything is allocated; callers tell failure apart by the
    // empty result.
    if (data.size() > maximumDataLength) {
        *error = QStringLiteral("firmware data of %1 bytes exceeds the %2 bytes an image holds")
                     .arg(data.size())
                     .arg(maximumDataLength);
        return QByteArray();
    }
    QByteArray image(fileSize, '\0');
    image.replace(0, 8, littleEndian<quint64>(productCode));
    image.replace(dataOffset, data.size(), data);
    // Stores the data's own length, not the padded size, so the zero padding after the data is not
    // counted.
    image.replace(lengthOffset, 8, littleEndian<quint64>(quint64(data.size())));
    image.replace(checkOffset, 4, littleEndian<quint32>(checkValue(data)));
    return image;
}

quint32 FirmwareImage::checkValue(const QByteArray& data)
{
    // Uses liblzma's CRC-32 with a starting value of 0, computed over the data only and not the
    // padding.
    return lzma_crc32(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()), 0);
}
