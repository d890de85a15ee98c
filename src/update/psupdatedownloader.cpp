#include "update/psupdatedownloader.h"

#include "log/cef_log.h"
#include "platform/durablefile.h"
#include "update/packagelayout.h"
#include "update/packageunpacker.h"
#include "update/updatestaging.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <atomic>

namespace {

std::atomic<int> stallTimeoutMs{30000};

constexpr qint64 largestResumableSize = 2147483647;
// Progress reports come at most this often, as from Qt's network replies.
constexpr qint64 progressIntervalMs = 100;

// Removes the visible files directly in folder, except keep and the staged client's version
// (a staged client stays staged while another download runs, and the Updater needs its
// version); creates a missing folder.
void removeLooseFiles(const QString& folder, const QString& keep)
{
    const QString stagedVersion = QFileInfo(stagedClientVersionPath()).absoluteFilePath();
    QDir dir(folder);
    if (!dir.exists()) {
        QDir().mkpath(folder);
        return;
    }
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files)) {
        if (entry.absoluteFilePath() != keep && entry.absoluteFilePath() != stagedVersion)
            QFile::remove(entry.absoluteFilePath());
    }
}

} // namespace

PsUpdateDownloader::PsUpdateDownloader(QThread* thread, const QString& url, const QString& kind,
                                       const QByteArray& publicKeyPem)
    : packageUrl(url), packageKind(kind), publicKeyPem(publicKeyPem),
      stallTimer(new QTimer(this)), packageFile(this)
{
    qRegisterMetaType<UpdateFailure>();
    stallTimer->setSingleShot(true);
    connect(stallTimer, &QTimer::timeout, this, &PsUpdateDownloader::stalled);
    initOutput();
    moveToThread(thread);
    connect(thread, &QThread::started, this, &PsUpdateDownloader::start);
}

PsUpdateDownloader::~PsUpdateDownloader()
{
    delete reply;  // ends a transfer still running
}

void PsUpdateDownloader::setStallTimeout(int milliseconds)
{
    stallTimeoutMs = milliseconds;
}

int PsUpdateDownloader::stallTimeout()
{
    return stallTimeoutMs;
}

QString PsUpdateDownloader::packageNameFromUrl(const QString& url)
{
    static const QRegularExpression lastSegment(QStringLiteral("/([^/\\?]+)(\\?|$)"));
    const QRegularExpressionMatch match = lastSegment.match(url);
    const QString suffix = QLatin1String(packageFileSuffix);
    if (match.hasMatch())
        return match.captured(1) + suffix;
    const quint32 number = QRandomGenerator::global()->generate() & 0x7fffffffu;
    return QStringLiteral("tupdate-%1").arg(number) + suffix;
}

qint32 PsUpdateDownloader::receivedByteCount() const
{
    QMutexLocker lock(&mutex);
    return receivedBytes;
}

qint32 PsUpdateDownloader::totalByteCount() const
{
    QMutexLocker lock(&mutex);
    return totalBytes;
}

void PsUpdateDownloader::initOutput()
{
    const QString folder = kindFolder(packageKind);
    const QString path = folder + packageNameFromUrl(packageUrl);
    const QString absolutePath = QFileInfo(path).absoluteFilePath();
    removeLooseFiles(updatesRoot(), absolutePath);
    removeLooseFiles(folder, absolutePath);
    packageFile.setFileName(path);
    const QFileInfo info(path);
    if (info.exists() && info.size() < largestResumableSize)
        keepWholeBlocks(info.size());
    // Whatever is not resumed starts over: a request from byte 0 must not append to old bytes,
    // also when the old file was too large to resume.
    if (receivedBytes == 0)
        packageFile.remove();
}

// Cuts a partial package back to its last whole 100 KiB block, which the next request resumes
// from.
void PsUpdateDownloader::keepWholeBlocks(qint64 size)
{
    const qint64 keptLength = size - size % resumeBlock;
    if (keptLength == size)
        receivedBytes = qint32(size);
    else if (keptLength != 0 && packageFile.resize(keptLength))
        receivedBytes = qint32(keptLength);
}

void PsUpdateDownloader::start()
{
    sendRequest();
}

void PsUpdateDownloader::sendRequest()
{
    assertInOwnThread();
    if (reply)
        forgetReply();
    reply = new HttpDownload(this);
    resumedFrom = receivedBytes;
    replyLength = -1;
    connect(reply, &HttpDownload::headReceived, this, &PsUpdateDownloader::partMetaGot);
    connect(reply, &HttpDownload::dataReceived, this, &PsUpdateDownloader::partArrived);
    connect(reply, &HttpDownload::ended, this, &PsUpdateDownloader::partEnded);
    // Byte ranges must count bytes of the file itself, never of a compressed transfer.
    stallTimer->start(stallTimeoutMs);
    reply->start(QUrl(packageUrl, QUrl::TolerantMode),
                 {{"Range", "bytes=" + QByteArray::number(receivedBytes) + "-"},
                  {"Accept-Encoding", "identity"}});
}

// No byte for the stall time-out: the server holds the connection but sends nothing.
void PsUpdateDownloader::stalled()
{
    if (!reply)
        return;
    endWithFailure({UpdateFailure::Reason::Stalled, QString(), QString()},
                   QStringLiteral("no data for %1 ms").arg(stallTimeoutMs));
}

// The answer's head: an error status ends the download before any of its body is taken.
void PsUpdateDownloader::partMetaGot(const HttpDownload::Head& head)
{
    assertInOwnThread();
    replyLength = head.contentLength;
    stallTimer->start(stallTimeoutMs);
    if (head.status == 416) {
        // Range not satisfiable: the file is already complete. Unpacked on the next turn of
        // the event loop, once the transfer is out of the way.
        endTransfer();
        QTimer::singleShot(0, this, &PsUpdateDownloader::unpackPackage);
        return;
    }
    if (!acceptStatus(head.status))
        return;
    readContentRange(head.headers);
    // A server that ignores the range sends the whole file: appending it would corrupt it.
    if (head.status == 200 && receivedBytes > 0)
        restartFile();
    sinceProgress.start();
}

void PsUpdateDownloader::readContentRange(const HttpDownload::RawHeaders& headers)
{
    static const QRegularExpression totalPattern(QStringLiteral("/(\\d+)([^\\d]|$)"));
    for (const auto& header : headers) {
        if (QString::fromUtf8(header.first).toLower() != QLatin1String("content-range"))
            continue;
        const QRegularExpressionMatch match = totalPattern.match(QString::fromUtf8(header.second));
        if (match.hasMatch())
            setTotal(match.captured(1).toInt());
    }
}

void PsUpdateDownloader::restartFile()
{
    packageFile.close();
    packageFile.remove();
    resumedFrom = 0;
    setReceived(0);
    setTotal(0);
}

// Package data as it arrives goes straight to the file; progress is reported at most every
// progressInterval, and once more at the end.
void PsUpdateDownloader::partArrived(const char* data, qint64 size)
{
    assertInOwnThread();
    if (!reply || !append(data, size))
        return;
    stallTimer->start(stallTimeoutMs);
    if (sinceProgress.elapsed() >= progressIntervalMs) {
        sinceProgress.restart();
        partFinished(receivedInReply(), replyLength);
    }
}

void PsUpdateDownloader::partFinished(qint64 got, qint64 total)
{
    if (resumedFrom == 0 && totalBytes == 0)
        setTotal(qint32(total));
    emit finishPart(got, total);
}

// The transfer is over. Complete means every announced byte arrived, or, without a length,
// that the server closed the connection after the body; a connection that ends short of the
// announced length is a failure.
void PsUpdateDownloader::partEnded(bool complete)
{
    assertInOwnThread();
    if (!reply)
        return;
    if (!complete) {
        const UpdateFailure::Reason reason = reply->redirectRefused()
                                                 ? UpdateFailure::Reason::Redirects
                                                 : UpdateFailure::Reason::Network;
        endWithFailure({reason, reply->errorString(), QString()}, reply->errorString());
        return;
    }
    partFinished(receivedInReply(), replyLength >= 0 ? replyLength : receivedInReply());
    completeDownload();
}

// The file keeps what arrived, so that the next downloader resumes after it.
void PsUpdateDownloader::endWithFailure(const QString& reason)
{
    endWithFailure({UpdateFailure::Reason::Network, reason, QString()}, reason);
}

void PsUpdateDownloader::endWithFailure(const UpdateFailure& failure, const QString& reason)
{
    CEF_LOG_INFO(QStringLiteral("Update Error: download of %1 failed: %2").arg(packageUrl, reason));
    endTransfer();
    emit downLoadFailed();
    emit failedWith(failure);
}

// Only 200 and 206 carry the package; 204, a redirect that was not followed (no Location) or
// an error status fail with the status named.
bool PsUpdateDownloader::acceptStatus(int status)
{
    if (status == 200 || status == 206)
        return true;
    endWithFailure({UpdateFailure::Reason::ServerStatus, QString::number(status), QString()},
                   QStringLiteral("HTTP status %1").arg(status));
    return false;
}

bool PsUpdateDownloader::append(const char* data, qint64 size)
{
    // Unbuffered: a full disk fails this very write, not a flush that nobody checks later
    // (which left a short file that then failed its signature as if it were damaged).
    const bool open =
        packageFile.isOpen() || packageFile.open(QIODevice::Append | QIODevice::Unbuffered);
    const qint64 written = open ? packageFile.write(data, size) : -1;
    if (written != size) {
        const QString folder = QFileInfo(packageFile.fileName()).absolutePath();
        // Qt names ENOSPC a resource error.
        const bool full = packageFile.error() == QFileDevice::ResourceError
            || lacksSpace(folder, size - qMax<qint64>(written, 0));
        const UpdateFailure::Reason reason =
            full ? UpdateFailure::Reason::DiskFull : UpdateFailure::Reason::CannotWrite;
        const QString why = QStringLiteral("cannot write '%1': %2")
                                .arg(packageFile.fileName(), packageFile.errorString());
        // What did arrive stays for the next try to resume from.
        endWithFailure({reason, QDir::toNativeSeparators(packageFile.fileName()), QString()}, why);
        return false;
    }
    setReceived(receivedBytes + qint32(size));
    return true;
}

void PsUpdateDownloader::completeDownload()
{
    endTransfer();
    emit downLoadFinished();
    unpackPackage();
}

// Safe inside the transfer's own signals: the transfer stops at once and goes later.
void PsUpdateDownloader::forgetReply()
{
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    reply = nullptr;
}

// The transfer goes (stopped if it still runs) and the file closes, keeping what arrived.
void PsUpdateDownloader::endTransfer()
{
    stallTimer->stop();
    forgetReply();
    packageFile.close();
}

void PsUpdateDownloader::unpackPackage()
{
    assertInOwnThread();
    if (!packageFile.open(QIODevice::ReadOnly)) {
        CEF_LOG_INFO("Update Erro: cant read updates file!");
        failPackage({UpdateFailure::Reason::CannotWrite,
                     QDir::toNativeSeparators(packageFile.fileName()), QString()},
                    QStringLiteral("cannot read '%1'").arg(packageFile.fileName()));
        return;
    }
    PackageUnpacker unpacker(packageKind, publicKeyPem);
    if (installedVersion)
        unpacker.setInstalledVersion(*installedVersion);
    bool unpacked = false;
    {
        // Mapped, not read: the file's cached pages serve as the package's bytes without a copy.
        const qint64 size = packageFile.size();
        uchar* mapped =
            size > 0 && size < largestResumableSize ? packageFile.map(0, size) : nullptr;
        const QByteArray package =
            mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), int(size))
                   : packageFile.readAll();
        unpacked = unpacker.unpack(package);
        if (mapped)
            packageFile.unmap(mapped);
    }
    packageFile.close();
    if (!unpacked) {
        failPackage(unpacker.failure(),
                    QStringLiteral("the %1 package from %2 was refused while unpacking")
                        .arg(packageKind, packageUrl));
        return;
    }
    const QString path = packageFile.fileName();
    if (!keepPath.isEmpty()) {
        // One rename over the old copy: a refused rename leaves that copy, never nothing.
        if (!platform::renameOver(path, keepPath).ok())
            CEF_LOG_INFO(QStringLiteral("Update Error: cannot keep the verified package as '%1'")
                             .arg(keepPath));
    }
    if (!QFileInfo::exists(path) || QFile::remove(path)) {
        emit unpressFinished(unpacker.version());
        return;
    }
    emit failedWith({UpdateFailure::Reason::CannotWrite, QDir::toNativeSeparators(path), QString()});
    CEF_LOG_INFO(QStringLiteral("Update Error: cannot remove '%1'; the %2 package stays "
                                "unreported")
                         .arg(packageFile.fileName(), packageKind));
}

// A complete file that failed its checks cannot be repaired by resuming it: it goes, so that
// the next try downloads the package afresh.
void PsUpdateDownloader::failPackage(const UpdateFailure& failure, const QString& reason)
{
    packageFile.remove();
    abandonUpdate(reason, packageKind);
    emit failedWith(failure);
}

void PsUpdateDownloader::setReceived(qint32 value)
{
    QMutexLocker lock(&mutex);
    receivedBytes = value;
}

void PsUpdateDownloader::setTotal(qint32 value)
{
    QMutexLocker lock(&mutex);
    totalBytes = value;
}

void PsUpdateDownloader::assertInOwnThread() const
{
    Q_ASSERT_X(QThread::currentThread() == thread(), "PsUpdateDownloader",
               "slots run in the download thread");
}
