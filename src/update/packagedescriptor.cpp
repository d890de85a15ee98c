#include "update/packagedescriptor.h"

#include "update/packagelayout.h"

using namespace PackageLayout;

QByteArray PackageDescriptor::encode(const QString& kind)
{
    const QByteArray kindBytes = kind.toLatin1();
    if (kind.isEmpty() || kindBytes.size() > descriptorKindLength
        || QString::fromLatin1(kindBytes) != kind)
        return QByteArray();
    QByteArray descriptor(descriptorLength, '\0');
    descriptor.replace(0, descriptorMagicLength,
                       QByteArray(descriptorMagic, descriptorMagicLength));
    descriptor.replace(descriptorMagicLength, kindBytes.size(), kindBytes);
    return descriptor;
}

bool PackageDescriptor::matches(const QByteArray& package, const QString& kind)
{
    const QByteArray expected = encode(kind);
    if (expected.isEmpty() || package.size() < descriptorOffset + descriptorLength)
        return false;
    // Only the magic and the kind field are meaningful; the rest is reserved.
    const int meaningful = descriptorMagicLength + descriptorKindLength;
    return package.mid(descriptorOffset, meaningful) == expected.left(meaningful);
}
