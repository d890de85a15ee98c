/*
 * Turns a keyboard's settings into what the library reports and stores. defaults builds the texts
 * for a new keyboard, setField and the JSON pair let the control tool edit and persist them, and
 * writeRecord packs them into the fixed device record. validationError measures each text the same
 * way the packing helpers cut it, so a text it accepts is written whole. writeRecord cuts anything
 * longer and keeps at least one zero byte or unit at the end of every field.
 */
#include "simdeviceinfo.h"

#include "device/libdc_abi.h"

#include <QRegularExpression>
#include <QtEndian>

#include <cstring>

namespace {

// Copies at most size - 1 bytes, so the field's last byte keeps the zero that writeRecord put
// there; a 40-byte text in a 32-byte field keeps its first 31 bytes.
void putUtf8(uint8_t* record, int offset, int size, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::memcpy(record + offset, bytes.constData(), size_t(qMin(bytes.size(), size - 1)));
}

// Writes one little-endian 16-bit unit per QChar and leaves the final unit zero: a 520-byte field
// holds at most 259 units.
void putUtf16(uint8_t* record, int offset, int size, const QString& text)
{
    const int units = qMin(text.size(), size / 2 - 1);
    for (int i = 0; i < units; ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), record + offset + 2 * i);
}

// Same limit as putUtf8. Each message ends in a newline so validationError can join several, and
// an empty result means the text fits.
QString utf8TooLong(const char* field, const QString& text, int size)
{
    return text.toUtf8().size() > size - 1
               ? QStringLiteral("%1 takes at most %2 bytes\n").arg(QLatin1String(field)).arg(size - 1)
               : QString();
}

// Counts QChar units, as putUtf16 does, so a character outside the basic plane counts as two.
QString utf16TooLong(const char* field, const QString& text, int size)
{
    return text.size() > size / 2 - 1
               ? QStringLiteral("%1 takes at most %2 characters\n")
                     .arg(QLatin1String(field))
                     .arg(size / 2 - 1)
               : QString();
}

} // namespace

SimDeviceInfo SimDeviceInfo::defaults(const QString& name, int index)
{
    SimDeviceInfo info;
    info.name = name;
    info.DeviceID = name;
    info.Version = QStringLiteral("1.0.0");
    // An index of 1 gives "SN00000001": decimal, zero-padded to eight digits.
    info.SN = QStringLiteral("SN%1").arg(index, 8, 10, QLatin1Char('0'));
    info.MASK = QStringLiteral("0");
    info.HardwareID = QStringLiteral("HID\\Vid_04d9&Pid_a0d1\\%1").arg(name);
    // Unlike HardwareID, the path carries the name in lower case.
    info.DevicePath = QStringLiteral("\\\\?\\hid#vid_04d9&pid_a0d1#%1#"
                                     "{4d1e55b2-f16f-11cf-88cb-001111000030}")
                          .arg(name.toLower());
    return info;
}

bool SimDeviceInfo::isValidName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._-]{1,32}$"));
    // The pattern alone would accept "." and "..", which name the current and parent folders, so
    // they are ruled out here.
    return pattern.match(name).hasMatch() && name != QLatin1String(".")
           && name != QLatin1String("..");
}

bool SimDeviceInfo::setField(const QString& field, const QString& value)
{
    // Only the six record texts can be set this way; name, present and unknown fields give false
    // and leave the object unchanged.
    QString* target = field == QLatin1String("DeviceID")     ? &DeviceID
                      : field == QLatin1String("Version")    ? &Version
                      : field == QLatin1String("SN")         ? &SN
                      : field == QLatin1String("MASK")       ? &MASK
                      : field == QLatin1String("HardwareID") ? &HardwareID
                      : field == QLatin1String("DevicePath") ? &DevicePath
                                                             : nullptr;
    if (target)
        *target = value;
    return target != nullptr;
}

QString SimDeviceInfo::validationError() const
{
    // Joins one line per over-long field and trims the final newline: if DeviceID and SN are both
    // too long, the result has two lines.
    return (utf8TooLong("DeviceID", DeviceID, libdc::DeviceIdSize)
            + utf8TooLong("Version", Version, libdc::VersionSize)
            + utf8TooLong("SN", SN, libdc::SerialSize)
            + utf8TooLong("MASK", MASK, libdc::MaskSize)
            + utf16TooLong("HardwareID", HardwareID, libdc::HardwareIdSize)
            + utf16TooLong("DevicePath", DevicePath, libdc::DevicePathSize))
        .trimmed();
}

QJsonObject SimDeviceInfo::toJson() const
{
    return QJsonObject{{QStringLiteral("DeviceID"), DeviceID},
                       {QStringLiteral("Version"), Version},
                       {QStringLiteral("SN"), SN},
                       {QStringLiteral("MASK"), MASK},
                       {QStringLiteral("HardwareID"), HardwareID},
                       {QStringLiteral("DevicePath"), DevicePath},
                       {QStringLiteral("present"), present}};
}

SimDeviceInfo SimDeviceInfo::fromJson(const QString& name, const QJsonObject& json)
{
    SimDeviceInfo info;
    info.name = name;
    info.DeviceID = json.value(QStringLiteral("DeviceID")).toString();
    info.Version = json.value(QStringLiteral("Version")).toString();
    info.SN = json.value(QStringLiteral("SN")).toString();
    info.MASK = json.value(QStringLiteral("MASK")).toString();
    info.HardwareID = json.value(QStringLiteral("HardwareID")).toString();
    info.DevicePath = json.value(QStringLiteral("DevicePath")).toString();
    // A missing or non-boolean "present" counts as plugged in, and missing texts become empty
    // strings.
    info.present = json.value(QStringLiteral("present")).toBool(true);
    return info;
}

void SimDeviceInfo::writeRecord(uint8_t* record) const
{
    // Zeroing first gives every field its terminating zero and clears the bytes between fields.
    std::memset(record, 0, libdc::DeviceRecordSize);
    putUtf8(record, libdc::DeviceIdOffset, libdc::DeviceIdSize, DeviceID);
    putUtf8(record, libdc::VersionOffset, libdc::VersionSize, Version);
    putUtf8(record, libdc::SerialOffset, libdc::SerialSize, SN);
    putUtf8(record, libdc::MaskOffset, libdc::MaskSize, MASK);
    putUtf16(record, libdc::DevicePathOffset, libdc::DevicePathSize, DevicePath);
    putUtf16(record, libdc::HardwareIdOffset, libdc::HardwareIdSize, HardwareID);
}
