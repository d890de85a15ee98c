/*
 * Decodes the library's device list: a little-endian 16-bit count in the header, then fixed-size
 * records, each with NUL-padded UTF-8 and UTF-16 fields at fixed offsets. deviceCount bounds the
 * count by the records that fit in the buffer and by the device limit. fromDeviceList decodes
 * exactly that many records with fromRecord, so it reads only inside the list.
 */
#include "deviceentry.h"

#include "device/libdc_abi.h"

#include <QtEndian>

namespace {

QString utf8Field(const char* record, int offset, int size)
{
    const char* field = record + offset;
    // qstrnlen stops at size bytes, so a field that fills its whole width without a NUL is read to
    // its end and no further.
    return QString::fromUtf8(field, int(qstrnlen(field, uint(size))));
}

QString utf16Field(const char* record, int offset, int size)
{
    // An odd size drops its last byte. Units are read little-endian one at a time, so the field
    // needs no 2-byte alignment.
    const int maxUnits = size / 2;
    QString text;
    text.reserve(maxUnits);
    for (int unit = 0; unit < maxUnits; ++unit) {
        const char16_t code = qFromLittleEndian<quint16>(record + offset + 2 * unit);
        if (code == 0)
            break;
        text.append(QChar(code));
    }
    return text;
}

} // namespace

DeviceEntry DeviceEntry::fromRecord(const char* record)
{
    DeviceEntry entry;
    entry.DeviceID = utf8Field(record, libdc::DeviceIdOffset, libdc::DeviceIdSize);
    entry.Version = utf8Field(record, libdc::VersionOffset, libdc::VersionSize);
    entry.SN = utf8Field(record, libdc::SerialOffset, libdc::SerialSize);
    entry.MASK = utf8Field(record, libdc::MaskOffset, libdc::MaskSize);
    entry.DevicePath = utf16Field(record, libdc::DevicePathOffset, libdc::DevicePathSize);
    entry.HardwareID = utf16Field(record, libdc::HardwareIdOffset, libdc::HardwareIdSize);
    return entry;
}

int DeviceEntry::deviceCount(const QByteArray& deviceList)
{
    // A buffer too short for the header holds no devices.
    if (deviceList.size() < libdc::DeviceListHeaderSize)
        return 0;
    const int count = qFromLittleEndian<quint16>(deviceList.constData());
    // Only whole records count: a header count of 3 with room for 2 full records and a partial
    // third gives 2.
    const int recordsInBuffer =
        (deviceList.size() - libdc::DeviceListHeaderSize) / libdc::DeviceRecordSize;
    return qMin(count, qMin(int(libdc::MaxDevices), recordsInBuffer));
}

QVector<DeviceEntry> DeviceEntry::fromDeviceList(const QByteArray& deviceList)
{
    const int count = deviceCount(deviceList);
    QVector<DeviceEntry> entries;
    entries.reserve(count);
    for (int index = 0; index < count; ++index) {
        const char* record = deviceList.constData() + libdc::DeviceListHeaderSize
                             + index * libdc::DeviceRecordSize;
        entries.append(fromRecord(record));
    }
    return entries;
}

bool DeviceEntry::operator==(const DeviceEntry& other) const
{
    return DeviceID == other.DeviceID && Version == other.Version && SN == other.SN
           && MASK == other.MASK && DevicePath == other.DevicePath
           && HardwareID == other.HardwareID;
}
