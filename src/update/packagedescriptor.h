#pragma once
// The signed descriptor at bytes 64-127 of a package: a magic and the package kind, so that a
// package signed for one kind is refused when it arrives as another.
#include <QByteArray>
#include <QString>

class PackageDescriptor
{
public:
    // The 64 descriptor bytes for a kind; empty when the kind does not fit.
    static QByteArray encode(const QString& kind);
    // True when the package's descriptor carries the magic and exactly this kind.
    static bool matches(const QByteArray& package, const QString& kind);
};
