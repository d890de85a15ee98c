/*
 * Reads an update image into a buffer of exactly fileSize bytes and checks product code and data
 * length before its fields are used; each refusal clears the buffer and records the reason.
 */
#include "device/firmwareimagefile.h"

#include "device/libdc_abi.h"

#include <QFile>
#include <QtEndian>

bool FirmwareImageFile::load(const QString& path)
{
    // Reset first, so a failed load keeps nothing of an earlier image.
    buffer.clear();
    dataLength = 0;
    check = 0;
    loadError.clear();
    QFile file(path);
    if (!file.exists())
        return refuse(QStringLiteral("'%1' does not exist").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("cannot read '%1': %2").arg(path, file.errorString()));
    if (file.size() > fileSize)
        return refuse(QStringLiteral("'%1' has %2 bytes, more than the %3 an image may hold")
                          .arg(path)
                          .arg(file.size())
                          .arg(fileSize));
    // A shorter file is zero-padded to fileSize, so every fixed offset is readable; missing fields
    // read as zero.
    buffer = QByteArray(fileSize, '\0');
    const QByteArray bytes = file.read(fileSize);
    buffer.replace(0, bytes.size(), bytes);
    const quint64 product = qFromLittleEndian<quint64>(buffer.constData());
    if (product != quint64(libdc::ProductCode))
        return refuse(QStringLiteral("'%1' is for product 0x%2").arg(path).arg(product, 0, 16));
    const quint64 length = qFromLittleEndian<quint64>(buffer.constData() + lengthOffset);
    // Keeps dataOffset plus length inside the buffer, so data() never reaches past its end.
    if (length > quint64(fileSize - dataOffset))
        return refuse(QStringLiteral("the data length %1 of '%2' reaches past the image")
                          .arg(length)
                          .arg(path));
    dataLength = length;
    check = qFromLittleEndian<quint32>(buffer.constData() + checkOffset);
    return true;
}

bool FirmwareImageFile::refuse(const QString& reason)
{
    buffer.clear();
    dataLength = 0;
    loadError = reason;
    return false;
}
