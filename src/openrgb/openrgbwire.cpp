/*
 * Encodes and decodes the OpenRGB SDK byte forms. Writer appends little-endian fields to a growing
 * byte array. Reader walks its own copy of the input with a position, and take() guards every
 * read, so the first short read sets ok_ false and every later read returns a zero value. packet()
 * and readHeader() frame data with the magic and the three header fields.
 */
#include "openrgb/openrgbwire.h"

#include <QtEndian>

#include <limits>

namespace openrgb {

namespace {
const char kMagic[4] = {'O', 'R', 'G', 'B'};
} // namespace

void Writer::u16(quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    data_.append(bytes, 2);
}

void Writer::u32(quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    data_.append(bytes, 4);
}

void Writer::string(const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    // The limit is 65534, so the length with its NUL (65535) still fits the 16-bit field.
    const int longest = std::numeric_limits<quint16>::max() - 1;
    if (utf8.size() > longest)
        utf8.truncate(longest);
    // For example, "ab" writes length 3, then 'a', 'b' and a NUL.
    u16(static_cast<quint16>(utf8.size() + 1));
    data_.append(utf8);
    data_.append('\0');
}

void Writer::color(const Color& c)
{
    data_.append(static_cast<char>(c.red));
    data_.append(static_cast<char>(c.green));
    data_.append(static_cast<char>(c.blue));
    // The fourth byte is padding, which Reader::color takes over without reading.
    data_.append('\0');
}

QByteArray Writer::sizedBlock() const
{
    Writer sized;
    // The prefix counts its own four bytes, so 10 bytes of data give a size of 14.
    sized.u32(static_cast<quint32>(data_.size() + 4));
    return sized.bytes() + data_;
}

bool Reader::take(int count)
{
    // Once ok_ is false it stays false, so later reads fail even where enough bytes remain.
    if (!ok_ || count < 0 || count > remaining()) {
        ok_ = false;
        return false;
    }
    return true;
}

quint16 Reader::u16()
{
    if (!take(2))
        return 0;
    const quint16 value = qFromLittleEndian<quint16>(data_.constData() + position_);
    position_ += 2;
    return value;
}

quint32 Reader::u32()
{
    if (!take(4))
        return 0;
    const quint32 value = qFromLittleEndian<quint32>(data_.constData() + position_);
    position_ += 4;
    return value;
}

QString Reader::string()
{
    // The length includes the NUL; a length of 0 gives an empty string.
    const int length = u16();
    if (!take(length))
        return QString();
    QByteArray bytes = data_.mid(position_, length);
    position_ += length;
    // Everything from the first NUL on is dropped, so a string without a NUL or with an early NUL
    // still decodes.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}

Color Reader::color()
{
    if (!take(4))
        return Color();
    const auto byte = [this](int i) { return static_cast<quint8>(data_.at(position_ + i)); };
    const Color c{byte(0), byte(1), byte(2)};
    position_ += 4;
    return c;
}

void Reader::skip(int count)
{
    if (take(count))
        position_ += count;
}

QByteArray packet(quint32 deviceIndex, quint32 packetId, const QByteArray& data)
{
    Writer header;
    header.u32(deviceIndex);
    header.u32(packetId);
    // The size counts only the data, not the 16 header bytes.
    header.u32(static_cast<quint32>(data.size()));
    return QByteArray(kMagic, 4) + header.bytes() + data;
}

bool readHeader(const QByteArray& bytes, PacketHeader& header)
{
    if (bytes.size() < kHeaderSize || !bytes.startsWith(QByteArray(kMagic, 4)))
        return false;
    // Only the 12 bytes after the magic are parsed; bytes past kHeaderSize are left to the caller.
    Reader reader(bytes.mid(4, kHeaderSize - 4));
    header.deviceIndex = reader.u32();
    header.packetId = reader.u32();
    header.dataSize = reader.u32();
    return reader.ok();
}

} // namespace openrgb
