#pragma once
// The firmware image file of a firmware package ("update.bin"), read into the fixed buffer
// the flashing sequence works from. Little-endian layout:
//   0      8  product code, must be 0x1016
//   264  len  firmware data
//   66113  8  len, the firmware data's byte count
//   66121  4  check value handed to the device's verification
// An image whose file or data does not fit the buffer is refused: it is never written.
#include <QByteArray>
#include <QString>

class FirmwareImageFile
{
public:
    static constexpr int bufferSize = 67170;
    static constexpr int dataOffset = 264;
    static constexpr int lengthOffset = 66113;
    static constexpr int checkOffset = 66121;

    // Reads and checks the file; false (with the reason in error()) when it cannot be used.
    bool load(const QString& path);

    QString error() const { return loadError; }
    quint64 length() const { return dataLength; }
    quint32 checkValue() const { return check; }
    // The firmware data: length() bytes from the data offset of the buffer.
    const char* data() const { return buffer.constData() + dataOffset; }

private:
    bool refuse(const QString& reason);

    QByteArray buffer;
    quint64 dataLength = 0;
    quint32 check = 0;
    QString loadError;
};
