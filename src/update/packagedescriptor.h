#pragma once
// The signed descriptor at bytes 64-127 of a package: a magic, the package kind and the
// package version, so that a package signed for one kind is refused when it arrives as
// another, and an old signed package cannot be served again to go back to an older version.
#include <QByteArray>
#include <QString>

class PackageDescriptor
{
public:
    // The 64 descriptor bytes for a kind and version; empty when either does not fit (ASCII,
    // 16 and 32 bytes at most).
    static QByteArray encode(const QString& kind, const QString& version);
    // True when the package's descriptor carries the magic and exactly this kind.
    static bool matches(const QByteArray& package, const QString& kind);
    // The version the descriptor names; empty when it names none.
    static QString version(const QByteArray& package);
};
