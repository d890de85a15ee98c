/*
 * Turns a downloaded update package into a ready folder of files after checking it. unpack checks
 * in a fixed order: size, then signature, kind and version, then clearing of the temp and ready
 * folders. Next come the SHA-1 digest, computed meanwhile on a second thread, LZMA decompression
 * and the payload header. Each record is then written into temp, and temp is renamed to ready.
 * Each step returns false on failure and may set refusal, which unpack first resets to Damaged;
 * installedVersion, when set beforehand, is the floor the signed version must meet.
 */
#include "update/packageunpacker.h"

#include "log/cef_log.h"
#include "platform/durablefile.h"
#include "platform/largebuffer.h"
#include "update/lzmarawdecoder.h"
#include "update/packagedescriptor.h"
#include "userfiles/versiontext.h"
#include "update/packagelayout.h"
#include "update/packagesignature.h"
#include "update/updatestaging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include <thread>

using namespace PackageLayout;

PackageUnpacker::PackageUnpacker(const QString& kind, const QByteArray& publicKeyPem)
    : kind(kind), publicKeyPem(publicKeyPem)
{
}

QString PackageUnpacker::tempFolder() const
{
    // Temp and ready differ only in the suffix after kindFolder(kind).
    return kindFolder(kind) + QStringLiteral("temp");
}

QString PackageUnpacker::readyFolder() const
{
    return kindFolder(kind) + QStringLiteral("ready");
}

// Stores the reason and details and returns false, so a failing check can end with return
// refuse(...).
bool PackageUnpacker::refuse(UpdateFailure::Reason reason, const QString& detail,
                             const QString& detail2)
{
    refusal = UpdateFailure{reason, detail, detail2};
    return false;
}

bool PackageUnpacker::unpack(const QByteArray& package)
{
    packageVersion.clear();
    // Damaged is the default: failures that never call refuse, such as bad sizes, a failed decode
    // or an unreadable record, are reported as Damaged.
    refusal = UpdateFailure{UpdateFailure::Reason::Damaged, QString(), QString()};
    // 158 bytes put every header field inside the array and leave at least one stream byte.
    if (package.size() < minimumPackageSize) {
        CEF_LOG_INFO(QStringLiteral("Update Error: package of %1 bytes is too short")
                         .arg(package.size()));
        return false;
    }
    // The SHA-1 over almost the whole package runs on a second core while the signature is
    // checked; it is only looked at once the signature holds.
    QByteArray digest;
    // The lambda holds package and digest by reference, and join comes before any return, so the
    // thread never outlives them. A failed signature still waits for the hash.
    std::thread hashing([&package, &digest] { digest = payloadDigest(package); });
    const bool authentic = isAuthentic(package);
    hashing.join();
    // The folders are cleared only after the signature holds, so an unauthentic package never
    // removes an update that is already ready.
    if (!authentic || !clearFolders() || !hasValidHash(package, digest))
        return false;
    // buffer must outlive payload, which only views its memory, so both live until unpack returns.
    std::unique_ptr<platform::LargeBuffer> buffer;
    QByteArray payload;
    if (!decompress(package, buffer, payload))
        return false;
    QDir().mkpath(tempFolder());
    QDataStream stream(payload);
    stream.setVersion(payloadStreamVersion);
    quint32 count = 0;
    if (!readHeader(stream, count) || !writeRecords(stream, payload, count) || !moveToReady()) {
        deleteFolder(tempFolder());  // a refused package leaves nothing behind
        return false;
    }
    deleteFolder(tempFolder());
    return true;
}

// Checks, in order, the key, the signature, the kind and a non-empty signed version, stopping at
// the first failure with its own reason. signedVersion stays set for the caller.
bool PackageUnpacker::isAuthentic(const QByteArray& package)
{
    const PackageSignature signature(publicKeyPem);
    if (!signature.hasKey()) {
        CEF_LOG_INFO("Update Error: no usable update key!");
        return refuse(UpdateFailure::Reason::NoKey);
    }
    if (!signature.verify(package)) {
        CEF_LOG_INFO("Update Error: bad signature of update file!");
        return refuse(UpdateFailure::Reason::BadSignature);
    }
    if (!PackageDescriptor::matches(package, kind)) {
        CEF_LOG_INFO(QStringLiteral("Update Error: update file is not a %1 package!").arg(kind));
        return refuse(UpdateFailure::Reason::WrongKind);
    }
    signedVersion = PackageDescriptor::version(package);
    if (signedVersion.isEmpty()) {
        CEF_LOG_INFO("Update Error: update file names no version!");
        return refuse(UpdateFailure::Reason::NoVersion);
    }
    // Without an installed version to compare with, the signed one is its own floor: only its
    // grammar is checked.
    const VersionText::Judgement judgement =
        VersionText::judge(signedVersion, installedVersion.value_or(signedVersion));
    switch (judgement.verdict) {
    case VersionText::Verdict::Accepted:
        break;
    case VersionText::Verdict::OfferedInvalid:
        CEF_LOG_INFO(QStringLiteral("Update Error: update file version refused: %1")
                         .arg(judgement.reason));
        return refuse(UpdateFailure::Reason::InvalidVersion, signedVersion, judgement.reason);
    case VersionText::Verdict::InstalledInvalid:
        CEF_LOG_INFO(QStringLiteral("Update Error: the installed %1 version cannot be read: %2")
                         .arg(kind, judgement.reason));
        // An empty record reads "?" in the dialog rather than an empty pair of quotes.
        return refuse(UpdateFailure::Reason::InvalidInstalled,
                      installedVersion->isEmpty() ? QStringLiteral("?") : *installedVersion,
                      judgement.reason);
    case VersionText::Verdict::Older:
        CEF_LOG_INFO(QStringLiteral("Update Error: update file version %1 is older than the "
                                    "installed %2!")
                         .arg(signedVersion, *installedVersion));
        return refuse(UpdateFailure::Reason::OlderVersion, signedVersion, *installedVersion);
    }
    return true;
}

// Deletion is checked afterwards by existence: a folder that survives refuses with CannotWrite and
// its path, before anything is decompressed.
bool PackageUnpacker::clearFolders()
{
    deleteFolder(tempFolder());
    deleteFolder(readyFolder());
    for (const QString& folder : {tempFolder(), readyFolder()}) {
        if (QFileInfo::exists(folder)) {
            CEF_LOG_INFO(QStringLiteral("Update Error: cannot clear '%1'").arg(folder));
            return refuse(UpdateFailure::Reason::CannotWrite, folder);
        }
    }
    return true;
}

// fromRawData views the bytes after offset 148 without copying them; this runs on the second
// thread and only reads package.
QByteArray PackageUnpacker::payloadDigest(const QByteArray& package)
{
    return QCryptographicHash::hash(QByteArray::fromRawData(package.constData() + hashedOffset,
                                                            package.size() - hashedOffset),
                                    QCryptographicHash::Sha1);
}

bool PackageUnpacker::hasValidHash(const QByteArray& package, const QByteArray& digest)
{
    // The stored digest is the 20 bytes at offset 128.
    if (digest != package.mid(hashOffset, hashLength)) {
        CEF_LOG_INFO("Update Error: bad SHA1 hash of update file!");
        return refuse(UpdateFailure::Reason::BadDigest);
    }
    return true;
}

// The payload lives in a large buffer (few page faults for tens of megabytes); payload is a
// view of it.
bool PackageUnpacker::decompress(const QByteArray& package,
                                 std::unique_ptr<platform::LargeBuffer>& buffer,
                                 QByteArray& payload)
{
    // Signed 32-bit little-endian: bytes 00 00 10 00 read as 1048576. Negative sizes and sizes
    // above 1 GiB are refused before any memory is taken.
    const qint32 size = qFromLittleEndian<qint32>(package.constData() + payloadSizeOffset);
    if (size < 0 || size > maximumPayloadSize) {
        CEF_LOG_INFO(QStringLiteral("Update Error: bad payload size %1").arg(size));
        return false;
    }
    buffer = std::make_unique<platform::LargeBuffer>(size);
    // A zero size needs no memory, so only a nonzero size requires data.
    if (size > 0 && !buffer->data()) {
        CEF_LOG_INFO(QStringLiteral("Update Error: no memory for a payload of %1 bytes").arg(size));
        return false;
    }
    // Every byte is written by the decoder before anyone reads it: success means a full buffer.
    const int result = LzmaRawDecoder::decode(
        package.mid(propertiesOffset, propertiesLength), package.constData() + streamOffset,
        size_t(package.size() - streamOffset), buffer->data(), size_t(size));
    if (result != LzmaRawDecoder::success) {
        CEF_LOG_INFO(QStringLiteral("Update Error: could not uncompress lzma, code: %1")
                         .arg(result));
        return false;
    }
    // A zero size yields an empty but non-null array. The stream then reads past its end in
    // readHeader, and the package is refused as Damaged.
    payload = size > 0 ? QByteArray::fromRawData(buffer->data(), size) : QByteArray("");
    return true;
}

bool PackageUnpacker::readHeader(QDataStream& stream, quint32& count)
{
    // packageVersion comes from the payload and is separate from the signed version checked
    // earlier.
    stream >> packageVersion;
    if (stream.status() != QDataStream::Ok) {
        CEF_LOG_INFO(
            QStringLiteral("Update Error: cant read version from downloaded stream, status: %1")
                .arg(int(stream.status())));
        return false;
    }
    stream >> count;
    if (stream.status() != QDataStream::Ok) {
        CEF_LOG_INFO(
            QStringLiteral("Update Error: cant read files count from downloaded stream, status: %1")
                .arg(int(stream.status())));
        return false;
    }
    // A package with no files is refused.
    if (count == 0) {
        CEF_LOG_INFO("Update Error: update is empty!");
        return false;
    }
    return true;
}

// A byte array as QDataStream stores it (32-bit length, 0xFFFFFFFF for null, then the bytes),
// taken as a view into the payload instead of a copy: contents are most of a package.
void PackageUnpacker::readContent(QDataStream& stream, const QByteArray& payload,
                                  QByteArray& content)
{
    quint32 length = 0;
    stream >> length;
    content.clear();
    // A failed length read or a null array leaves content empty.
    if (stream.status() != QDataStream::Ok || length == 0xffffffffu)
        return;
    const qint64 position = stream.device()->pos();
    // The length is checked against what is left: with a 100-byte payload at position 90, a length
    // of 20 exceeds the 10 remaining bytes and marks ReadPastEnd.
    if (qint64(length) > payload.size() - position) {
        stream.setStatus(QDataStream::ReadPastEnd);
        return;
    }
    content = QByteArray::fromRawData(payload.constData() + position, int(length));
    // Skipping moves the stream past the content, so the next record starts right after it.
    stream.skipRawData(int(length));
}

bool PackageUnpacker::writeRecords(QDataStream& stream, const QByteArray& payload,
                                   quint32 count)
{
    for (quint32 i = 0; i < count; ++i) {
        QString name;
        quint32 size = 0;
        QByteArray content;
        // Each record is a name, a declared size and content. One bad record stops the loop, and
        // files already written stay in temp until unpack deletes it.
        stream >> name >> size;
        readContent(stream, payload, content);
        if (stream.status() != QDataStream::Ok) {
            CEF_LOG_INFO(
                QStringLiteral("Update Error: cant read file from downloaded stream, status: %1")
                    .arg(int(stream.status())));
            return false;
        }
        // The declared size must equal the content's length; a null content counts as 0.
        if (size != quint32(content.size())) {
            CEF_LOG_INFO(QStringLiteral("Update Error: bad file size %1 not matching data size %2")
                             .arg(size)
                             .arg(content.size()));
            return false;
        }
        if (!writeRecord(name, content))
            return false;
    }
    return true;
}

// Rejects absolute names and any . or .. component, splitting on either slash. It then drops the
// first /-separated component, so pkg/bin/app.exe gives bin/app.exe. A one-component name, an
// empty name, or one that uses only backslashes gives an empty path, which writeRecord refuses.
bool PackageUnpacker::relativeTarget(const QString& name, QString* relative)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))
        || QDir::isAbsolutePath(name))
        return false;
    for (const QString& component : name.split(separators)) {
        if (component == QLatin1String(".") || component == QLatin1String(".."))
            return false;
    }
    QStringList pieces = name.split(QLatin1Char('/'));
    pieces.removeFirst();
    *relative = pieces.join(QLatin1Char('/'));
    return true;
}

bool PackageUnpacker::writeRecord(const QString& name, const QByteArray& content)
{
    QString relative;
    if (!relativeTarget(name, &relative)) {
        CEF_LOG_INFO(QStringLiteral("Update Error: refused file name '%1'").arg(name));
        return false;
    }
    // Logs and refusals show the full record name under temp.
    const QString shownPath = tempFolder() + QLatin1Char('/') + name;
    const int lastSlash = relative.lastIndexOf(QLatin1Char('/'));
    // Folders below temp are created before the file is written into them.
    if (lastSlash >= 0)
        QDir().mkpath(tempFolder() + QLatin1Char('/') + relative.left(lastSlash));
    if (relative.isEmpty()) {
        // A name with no folder below the top one names the temp folder itself.
        CEF_LOG_INFO(QStringLiteral("Update Error: cant open file '%1' for writing").arg(shownPath));
        return refuse(UpdateFailure::Reason::Damaged, shownPath);
    }
    // Each file is on disk, synced, before the folder becomes the ready one: a full disk or an
    // I/O error is met here, where it can still be told, never later at install time.
    const platform::FileOutcome written =
        platform::replaceFile(tempFolder() + QLatin1Char('/') + relative, content);
    // Only a NoSpace failure becomes DiskFull; any other write failure is CannotWrite.
    if (!written.ok()) {
        CEF_LOG_INFO(QStringLiteral("Update Error: cant write file '%1': %2").arg(shownPath, written.error));
        return refuse(written.failure == platform::FileFailure::NoSpace
                          ? UpdateFailure::Reason::DiskFull
                          : UpdateFailure::Reason::CannotWrite,
                      shownPath);
    }
    return true;
}

// Both paths are made absolute first. clearFolders has already removed the ready folder, and a
// failed rename refuses with CannotWrite, naming the ready folder.
bool PackageUnpacker::moveToReady()
{
    const QString temp = QFileInfo(tempFolder()).absoluteFilePath();
    const QString ready = QFileInfo(readyFolder()).absoluteFilePath();
    if (!QDir().rename(temp, ready)) {
        CEF_LOG_INFO(QStringLiteral("Update Error: cant rename temp dir '%1' to ready dir '%2'")
                         .arg(temp, ready));
        return refuse(UpdateFailure::Reason::CannotWrite, ready);
    }
    return true;
}
