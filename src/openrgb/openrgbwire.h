#pragma once
// The OpenRGB SDK protocol's byte forms: little-endian integers, strings with a 16-bit length
// that counts their closing NUL, colours as red, green, blue and a padding byte, and the
// 16-byte packet header ("ORGB", device index, packet id, data size).
//
// The reader never reads past its data: a read beyond the end returns zero and leaves ok()
// false for good, so a parser checks once at its end.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace openrgb {

constexpr int kHeaderSize = 16;
constexpr quint32 kDefaultPort = 6742;

struct PacketHeader {
    quint32 deviceIndex = 0;
    quint32 packetId = 0;
    quint32 dataSize = 0;
};

struct Color {
    quint8 red = 0;
    quint8 green = 0;
    quint8 blue = 0;
};

class Writer {
public:
    void u16(quint16 value);
    void u32(quint32 value);
    void i32(qint32 value) { u32(static_cast<quint32>(value)); }
    // UTF-8, cut so that length and NUL fit the 16-bit length field.
    void string(const QString& text);
    void color(const Color& color);
    QByteArray bytes() const { return data_; }
    int size() const { return data_.size(); }
    // The same bytes behind their own 32-bit total size (which counts itself).
    QByteArray sizedBlock() const;

private:
    QByteArray data_;
};

class Reader {
public:
    explicit Reader(const QByteArray& data) : data_(data) {}
    quint16 u16();
    quint32 u32();
    qint32 i32() { return static_cast<qint32>(u32()); }
    QString string();
    Color color();
    void skip(int count);
    bool ok() const { return ok_; }
    int remaining() const { return data_.size() - position_; }

private:
    bool take(int count);
    QByteArray data_;
    int position_ = 0;
    bool ok_ = true;
};

QByteArray packet(quint32 deviceIndex, quint32 packetId, const QByteArray& data = QByteArray());
// The header at the start of bytes; false when fewer than kHeaderSize bytes are there or the
// magic is not "ORGB".
bool readHeader(const QByteArray& bytes, PacketHeader& header);

} // namespace openrgb
