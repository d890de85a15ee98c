#pragma once
// Verifies a complete package held in memory and unpacks its files into the kind's ready
// folder (built up in the kind's temp folder first). Every refusal is logged here.
#include <QByteArray>
#include <QDataStream>
#include <QString>

#include <memory>

namespace platform {
class LargeBuffer;
}

class PackageUnpacker
{
public:
    PackageUnpacker(const QString& kind, const QByteArray& publicKeyPem);

    // True when every file has been written and the temp folder has become the ready folder.
    bool unpack(const QByteArray& package);
    // The version stored in the package; valid after a successful unpack.
    QString version() const { return packageVersion; }

    QString tempFolder() const;
    QString readyFolder() const;

    // The path below the temp folder for a stored name (its top folder dropped); false when
    // the name is absolute or has "." or ".." components.
    static bool relativeTarget(const QString& name, QString* relative);

private:
    bool isAuthentic(const QByteArray& package) const;
    bool clearFolders() const;
    static QByteArray payloadDigest(const QByteArray& package);
    bool hasValidHash(const QByteArray& package, const QByteArray& digest) const;
    bool decompress(const QByteArray& package, std::unique_ptr<platform::LargeBuffer>& buffer,
                    QByteArray& payload) const;
    bool readHeader(QDataStream& stream, quint32& count);
    static void readContent(QDataStream& stream, const QByteArray& payload, QByteArray& content);
    bool writeRecords(QDataStream& stream, const QByteArray& payload, quint32 count) const;
    bool writeRecord(const QString& name, const QByteArray& content) const;
    bool moveToReady() const;

    QString kind;
    QByteArray publicKeyPem;
    QString packageVersion;
};
