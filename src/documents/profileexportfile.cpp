/*
 * Packs one exported document into the export format and unpacks it again. write builds the whole
 * stream in memory, the magic and then the Base64 text, and hands it to the checked write in one
 * call. read undoes each step with the same stream version and byte order, checking the stream
 * status after each field.
 */
#include "profileexportfile.h"

#include "documents/checkedwrite.h"

#include <QDataStream>
#include <QFile>

namespace {

// The stream version the file format was fixed with; other builds of the program read and
// write the same bytes.
constexpr int kStreamVersion = 14;
static_assert(kStreamVersion == QDataStream::Qt_5_1, "export files use QDataStream version 14");

} // namespace

platform::FileOutcome ProfileExportFile::write(const QString& path, const QByteArray& document)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        out.setByteOrder(QDataStream::BigEndian);
        out << kMagic << document.toBase64();
    }
    return CheckedWrite::replace(path, bytes);
}

std::optional<QByteArray> ProfileExportFile::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QDataStream in(&file);
    in.setVersion(kStreamVersion);
    in.setByteOrder(QDataStream::BigEndian);
    quint32 magic = 0;
    in >> magic;
    // Another magic means another kind of file, so its length field is never read.
    if (in.status() != QDataStream::Ok || magic != kMagic)
        return std::nullopt;
    QByteArray base64;
    in >> base64;
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    return QByteArray::fromBase64(base64);
}
