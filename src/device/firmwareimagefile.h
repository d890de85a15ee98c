#pragma once
// The firmware image file of a firmware package ("update.bin"), read into the fixed buffer
// the flashing sequence works from (layout in firmwareimagelayout.h). An image whose file or
// data does not fit the buffer is refused: it is never written.
#include "firmwareimagelayout.h"

#include <QByteArray>
#include <QString>

class FirmwareImageFile : public FirmwareImageLayout
{
public:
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
