/*
 * Writes and reads the 64-byte descriptor: the magic, then the kind zero-padded to 16 bytes, then
 * the version zero-padded to 32, with the last 8 bytes left zero. matches and version read the
 * fields in place at their package offsets.
 */
#include "update/packagedescriptor.h"

#include "update/packagelayout.h"


using namespace PackageLayout;

namespace {

// Zero-padded ASCII field; empty when the text is empty, too long or not ASCII.
QByteArray field(const QString& text, int length)
{
    const QByteArray bytes = text.toLatin1();
    // The round trip through Latin-1 rejects characters it cannot hold, and the loop then rejects
    // control bytes and anything past tilde. A kind of pkg becomes 3 bytes and 13 zeros.
    if (text.isEmpty() || bytes.size() > length || QString::fromLatin1(bytes) != text)
        return QByteArray();
    for (char c : bytes) {
        if (uchar(c) < 0x20 || uchar(c) > 0x7e)
            return QByteArray();
    }
    return bytes + QByteArray(length - bytes.size(), '\0');
}

} // namespace

QByteArray PackageDescriptor::encode(const QString& kind, const QString& version)
{
    const QByteArray kindField = field(kind, descriptorKindLength);
    const QByteArray versionField = field(version, descriptorVersionLength);
    if (kindField.isEmpty() || versionField.isEmpty())
        return QByteArray();
    QByteArray descriptor(descriptorLength, '\0');
    descriptor.replace(0, descriptorMagicLength,
                       QByteArray(descriptorMagic, descriptorMagicLength));
    descriptor.replace(descriptorMagicLength, descriptorKindLength, kindField);
    // The version sits 24 bytes into the descriptor: 88 minus 64.
    descriptor.replace(descriptorVersionOffset - descriptorOffset, descriptorVersionLength,
                       versionField);
    return descriptor;
}

bool PackageDescriptor::matches(const QByteArray& package, const QString& kind)
{
    const QByteArray kindField = field(kind, descriptorKindLength);
    if (kindField.isEmpty() || package.size() < descriptorOffset + descriptorLength)
        return false;
    return package.mid(descriptorOffset, descriptorMagicLength)
               == QByteArray(descriptorMagic, descriptorMagicLength)
           && package.mid(descriptorKindOffset, descriptorKindLength) == kindField;
}

QString PackageDescriptor::version(const QByteArray& package)
{
    if (package.size() < descriptorOffset + descriptorLength)
        return QString();
    QByteArray bytes = package.mid(descriptorVersionOffset, descriptorVersionLength);
    // Reads up to the first zero byte. An all-zero field gives an empty version, and a full
    // 32-byte version has no terminator.
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    for (char c : bytes) {
        if (uchar(c) < 0x20 || uchar(c) > 0x7e)
            return QString();
    }
    return QString::fromLatin1(bytes);
}
