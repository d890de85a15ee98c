/*
 * Writes DeviceEntry texts into a zeroed buffer of libdc::DeviceListSize bytes in the library's
 * layout, so decoder tests get lists without loading the library. build first stores the 16-bit
 * little-endian count at the buffer start. It then writes, for entry i, the four short texts as
 * UTF-8 and the path and hardware id as little-endian UTF-16, each at its offset inside record i.
 * No terminator is written: the zeroed buffer ends a text unless the text fills its field.
 */
#include "devicelistbuilder.h"

#include "device/libdc_abi.h"

#include <QtEndian>

void DeviceListBuilder::putBytes(QByteArray& list, int index, int offset, const QByteArray& bytes)
{
    // Record i starts at DeviceListHeaderSize + i * DeviceRecordSize. replace with a length equal
    // to bytes.size() overwrites in place, so the list keeps its size while the range lies inside
    // it.
    list.replace(libdc::DeviceListHeaderSize + index * libdc::DeviceRecordSize + offset,
                 bytes.size(), bytes);
}

void DeviceListBuilder::putUtf16(QByteArray& list, int index, int offset, const QString& text)
{
    // Two bytes per UTF-16 unit; a character outside the BMP is already two units in QString and
    // is written as both.
    QByteArray bytes(text.size() * 2, '\0');
    for (int i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), bytes.data() + 2 * i);
    putBytes(list, index, offset, bytes);
}

void DeviceListBuilder::setCount(QByteArray& list, int count)
{
    // The quint16 cast keeps only the low 16 bits, so a count of 0xFFFF is stored as given and
    // larger ones wrap.
    qToLittleEndian<quint16>(quint16(count), list.data());
}

QByteArray DeviceListBuilder::build(const QVector<DeviceEntry>& entries)
{
    QByteArray list(libdc::DeviceListSize, '\0');
    setCount(list, entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        const DeviceEntry& entry = entries.at(i);
        putBytes(list, i, libdc::DeviceIdOffset, entry.DeviceID.toUtf8());
        putBytes(list, i, libdc::VersionOffset, entry.Version.toUtf8());
        putBytes(list, i, libdc::SerialOffset, entry.SN.toUtf8());
        putBytes(list, i, libdc::MaskOffset, entry.MASK.toUtf8());
        putUtf16(list, i, libdc::DevicePathOffset, entry.DevicePath);
        putUtf16(list, i, libdc::HardwareIdOffset, entry.HardwareID);
    }
    return list;
}
