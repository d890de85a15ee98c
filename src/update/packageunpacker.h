#pragma once
// Verifies a complete package held in memory and unpacks its files into the kind's ready
// folder (built up in the kind's temp folder first). Every refusal is logged here.
#include "update/updatefailure.h"

#include <QByteArray>
#include <QDataStream>
#include <QString>

#include <optional>

#include <memory>

namespace platform {
class LargeBuffer;
}

class PackageUnpacker
{
public:
    PackageUnpacker(const QString& kind, const QByteArray& publicKeyPem);

    // The installed version of the kind: a package whose signed version is older is refused,
    // and so is every package while this is no version (empty, unknown or unreadable). The
    // update run always sets it; left unset (the tools, and the firmware kept for recovery,
    // which was checked when it was first accepted while a keyboard in update mode reports no
    // version) only the signed version's grammar is checked.
    void setInstalledVersion(const QString& version) { installedVersion = version; }

    // True when every file has been written and the temp folder has become the ready folder.
    bool unpack(const QByteArray& package);
    // Why the last unpack refused the package.
    UpdateFailure failure() const { return refusal; }
    // The version stored in the package; valid after a successful unpack.
    QString version() const { return packageVersion; }

    QString tempFolder() const;
    QString readyFolder() const;

    // The path below the temp folder for a stored name (its top folder dropped); false when
    // the name is absolute or has "." or ".." components.
    static bool relativeTarget(const QString& name, QString* relative);

private:
    bool isAuthentic(const QByteArray& package);
    bool refuse(UpdateFailure::Reason reason, const QString& detail = QString(),
                const QString& detail2 = QString());
    bool clearFolders();
    static QByteArray payloadDigest(const QByteArray& package);
    bool hasValidHash(const QByteArray& package, const QByteArray& digest);
    bool decompress(const QByteArray& package, std::unique_ptr<platform::LargeBuffer>& buffer,
                    QByteArray& payload);
    bool readHeader(QDataStream& stream, quint32& count);
    static void readContent(QDataStream& stream, const QByteArray& payload, QByteArray& content);
    bool writeRecords(QDataStream& stream, const QByteArray& payload, quint32 count);
    bool writeRecord(const QString& name, const QByteArray& content);
    bool moveToReady();

    QString kind;
    QByteArray publicKeyPem;
    QString packageVersion;
    QString signedVersion;
    std::optional<QString> installedVersion;
    UpdateFailure refusal;
};
