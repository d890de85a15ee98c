#pragma once
// Writes update packages: the payload (version and files) as a version-14 QDataStream,
// compressed to raw LZMA1, with SHA-1 digest, signed kind and version descriptor and Ed25519 signature.
#include "packagerecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

class PackageSigner;

class PackageWriter
{
public:
    static constexpr int defaultPreset = 6;

    PackageWriter(const QString& kind, const QString& version);

    void addFile(const QString& name, const QByteArray& content);
    // A record whose declared size may differ from its content (for damaged test packages).
    void addRecord(const QString& name, quint32 declaredSize, const QByteArray& content);
    // Every file below folder, named "<folder's own name>/<relative path>", in path order.
    bool addFolder(const QString& folder, QString* error);

    QByteArray payload() const;
    // The complete package; empty when compression or signing fails.
    QByteArray build(const PackageSigner& signer, int preset = defaultPreset) const;

    // Bytes from offset 148 on: LZMA properties, payload size, compressed stream.
    static QByteArray compressedBody(const QByteArray& payload, int preset);
    // Puts signature, descriptor (kind and version) and digest in front of a compressed body.
    static QByteArray seal(const QByteArray& body, const QString& kind, const QString& version,
                           const PackageSigner& signer);
    // Signs a package's bytes from offset 64 on again, after they were changed.
    static bool resign(QByteArray& package, const PackageSigner& signer);

private:
    QString kind;
    QString version;
    QList<PackageRecord> records;
};
