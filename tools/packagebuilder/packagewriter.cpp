/*
 * Builds signed update packages. Records gathered by addFile, addRecord or addFolder are
 * serialized by payload and compressed with raw LZMA by compressedBody. seal then puts a zeroed
 * signature field, the encoded kind and version descriptor and the SHA-1 of the body in front, and
 * resign fills the signature over everything from signedOffset on. build runs these steps in that
 * order, and the static steps can also be called alone, for example to change a built package and
 * sign it again.
 */
#include "packagewriter.h"

#include "lzmarawencoder.h"
#include "packagesigner.h"
#include "update/packagedescriptor.h"
#include "update/packagelayout.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

using namespace PackageLayout;

PackageWriter::PackageWriter(const QString& kind, const QString& version)
    : kind(kind), version(version)
{
}

void PackageWriter::addFile(const QString& name, const QByteArray& content)
{
    addRecord(name, quint32(content.size()), content);
}

void PackageWriter::addRecord(const QString& name, quint32 declaredSize,
                              const QByteArray& content)
{
    records.append(PackageRecord{name, declaredSize, content});
}

bool PackageWriter::addFolder(const QString& folder, QString* error)
{
    const QDir root(folder);
    if (!root.exists()) {
        *error = QStringLiteral("no folder %1").arg(folder);
        return false;
    }
    // Record names start with the folder's own name, so the files of ".../client" become
    // "client/<relative path>".
    const QString top = QFileInfo(root.absolutePath()).fileName();
    QStringList paths;
    // Hidden files are listed too, and only files become records; folders themselves do not.
    QDirIterator it(root.absolutePath(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(root.relativeFilePath(it.next()));
    // Sorting makes the record order independent of the order the file system lists entries in, so
    // the same folder always yields the same payload bytes.
    std::sort(paths.begin(), paths.end());
    for (const QString& relative : paths) {
        QFile file(root.absoluteFilePath(relative));
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1").arg(file.fileName());
            return false;
        }
        addFile(top + QLatin1Char('/') + relative, file.readAll());
    }
    return true;
}

QByteArray PackageWriter::payload() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(payloadStreamVersion);
    // The payload is the version string and the record count, then each record's name, declared
    // size and content, written with the fixed stream version so a reader decodes it the same way.
    stream << version << quint32(records.size());
    for (const PackageRecord& record : records)
        stream << record.name << record.declaredSize << record.content;
    return bytes;
}

QByteArray PackageWriter::build(const PackageSigner& signer, int preset) const
{
    const QByteArray body = compressedBody(payload(), preset);
    return body.isEmpty() ? QByteArray() : seal(body, kind, version, signer);
}

QByteArray PackageWriter::compressedBody(const QByteArray& payload, int preset)
{
    QByteArray properties;
    QByteArray stream;
    if (!LzmaRawEncoder::encode(payload, preset, properties, stream))
        return QByteArray();
    // The uncompressed payload size sits between the encoder's properties and the compressed
    // stream as 4 little-endian bytes; for example, 1000 becomes E8 03 00 00.
    QByteArray size(4, '\0');
    qToLittleEndian<qint32>(payload.size(), size.data());
    return properties + size + stream;
}

QByteArray PackageWriter::seal(const QByteArray& body, const QString& kind,
                               const QString& version, const PackageSigner& signer)
{
    const QByteArray descriptor = PackageDescriptor::encode(kind, version);
    if (descriptor.isEmpty())
        return QByteArray();
    // The signature field starts as zeros and is filled in by resign once the descriptor, digest
    // and body follow it.
    QByteArray package(signatureLength, '\0');
    package += descriptor;
    package += QCryptographicHash::hash(body, QCryptographicHash::Sha1);
    package += body;
    return resign(package, signer) ? package : QByteArray();
}

bool PackageWriter::resign(QByteArray& package, const PackageSigner& signer)
{
    // A package shorter than signedOffset has no signed part, so it is refused.
    if (package.size() < signedOffset)
        return false;
    // Only the bytes after the signed offset are signed, so the signature never covers its own
    // field.
    const QByteArray signature = signer.sign(package.mid(signedOffset));
    if (signature.size() != signatureLength)
        return false;
    package.replace(signatureOffset, signatureLength, signature);
    return true;
}
