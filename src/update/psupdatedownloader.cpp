#include "update/psupdatedownloader.h"

#include "log/cef_log.h"
#include "update/packagelayout.h"
#include "update/packageunpacker.h"
#include "update/updatestaging.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

namespace {

constexpr qint64 largestResumableSize = 2147483647;
// What Qt may hold for a reply before it stops reading from the connection.
constexpr qint64 readBufferSize = 1024 * 1024;
// What is taken from the reply at a time on its way to the file.
constexpr int transferBufferSize = 256 * 1024;

// Removes the visible files directly in folder, except keep; creates a missing folder.
void removeLooseFiles(const QString& folder, const QString& keep)
{
    QDir dir(folder);
    if (!dir.exists()) {
        QDir().mkpath(folder);
        return;
    }
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files)) {
        if (entry.absoluteFilePath() != keep)
            QFile::remove(entry.absoluteFilePath());
    }
}

} // namespace

PsUpdateDownloader::PsUpdateDownloader(QThread* thread, const QString& url, const QString& kind,
                                       const QByteArray& publicKeyPem)
    : packageUrl(url), packageKind(kind), publicKeyPem(publicKeyPem), manager(this),
      packageFile(this)
{
    initOutput();
    moveToThread(thread);
    connect(thread, &QThread::started, this, &PsUpdateDownloader::start);
}

PsUpdateDownloader::~PsUpdateDownloader()
{
    delete reply;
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
    QNetworkRequest request(QUrl(packageUrl, QUrl::TolerantMode));
    request.setRawHeader("Range", "bytes=" + QByteArray::number(receivedBytes) + "-");
    // Byte ranges must count bytes of the file itself, never of a compressed transfer.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, true);
    if (reply) {
        reply->disconnect(this);
        reply->deleteLater();
    }
    reply = manager.get(request);
    reply->setReadBufferSize(readBufferSize);
    resumedFrom = receivedBytes;
    replyReceived = 0;
    connect(reply, &QNetworkReply::downloadProgress, this, &PsUpdateDownloader::partFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &PsUpdateDownloader::partFailed);
    connect(reply, &QNetworkReply::metaDataChanged, this, &PsUpdateDownloader::partMetaGot);
    connect(reply, &QNetworkReply::finished, this, &PsUpdateDownloader::partEnded);
    // Qt signals progress at most every 100 ms; draining on every arrival keeps memory flat.
    connect(reply, &QIODevice::readyRead, this, &PsUpdateDownloader::partArrived);
}

void PsUpdateDownloader::partMetaGot()
{
    assertInOwnThread();
    if (!reply)
        return;
    static const QRegularExpression totalPattern(QStringLiteral("/(\\d+)([^\\d]|$)"));
    for (const QNetworkReply::RawHeaderPair& header : reply->rawHeaderPairs()) {
        if (QString::fromUtf8(header.first).toLower() != QLatin1String("content-range"))
            continue;
        const QRegularExpressionMatch match = totalPattern.match(QString::fromUtf8(header.second));
        if (match.hasMatch())
            setTotal(match.captured(1).toInt());
    }
    // A server that ignores the range sends the whole file: appending it would corrupt it.
    if (replyStatus() == 200 && receivedBytes > 0)
        restartFile();
}

void PsUpdateDownloader::restartFile()
{
    packageFile.close();
    packageFile.remove();
    resumedFrom = 0;
    setReceived(0);
    setTotal(0);
}

// Takes package data as it arrives. Any other answer is left to the progress, error and end
// handlers, which treat it as a whole.
void PsUpdateDownloader::partArrived()
{
    assertInOwnThread();
    const int status = replyStatus();
    if (reply && (status == 0 || status == 200 || status == 206))
        appendAvailable();
}

void PsUpdateDownloader::partFinished(qint64 got, qint64 total)
{
    assertInOwnThread();
    if (!reply || !acceptStatus())
        return;
    // The body of a 416 answer is no package data; the error handler unpacks what we have.
    if (replyStatus() == 416)
        return;
    if (resumedFrom == 0 && totalBytes == 0)
        setTotal(qint32(total));
    emit finishPart(got, total);
    if (!appendAvailable())
        return;
    // Without a length (total -1) only the end of the reply tells that the file is complete.
    if (total >= 0 && got >= total)
        completeDownload();
}

// The reply ended without error before its progress reached a known total: either it had no
// length, or the connection closed early, which Qt does not always report as an error.
void PsUpdateDownloader::partEnded()
{
    assertInOwnThread();
    if (!reply || reply->error() != QNetworkReply::NoError || !acceptStatus())
        return;
    if (!appendAvailable())
        return;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && replyReceived < length.toLongLong())
        endWithFailure();
    else
        completeDownload();
}

void PsUpdateDownloader::partFailed(QNetworkReply::NetworkError)
{
    assertInOwnThread();
    if (!reply)
        return;
    const int status = replyStatus();
    if (status == 416) {
        forgetReply();
        packageFile.close();
        unpackPackage();
        return;
    }
    // Qt reports a lost connection before the last data it read: that data belongs in the file
    // too, so that the next downloader resumes after it.
    if ((status == 200 || status == 206) && !appendAvailable())
        return;
    endWithFailure();
}

void PsUpdateDownloader::endWithFailure()
{
    forgetReply();
    packageFile.close();
    emit downLoadFailed();
}

bool PsUpdateDownloader::acceptStatus()
{
    const int status = replyStatus();
    if (status == 0 || status == 200 || status == 206 || status == 416)
        return true;
    abandonUpdate(QStringLiteral("HTTP status %1 for %2").arg(status).arg(packageUrl));
    abortReply();
    return false;
}

bool PsUpdateDownloader::appendAvailable()
{
    if (!packageFile.isOpen() && !packageFile.open(QIODevice::Append)) {
        abandonUpdate(QStringLiteral("cannot open '%1' for appending: %2")
                          .arg(packageFile.fileName(), packageFile.errorString()));
        abortReply();
        return false;
    }
    // One buffer for the whole download: a fresh buffer per arrival would cost a page fault
    // for every 4 KiB received.
    if (transferBuffer.isEmpty())
        transferBuffer.resize(transferBufferSize);
    qint64 taken = 0;
    while ((taken = reply->read(transferBuffer.data(), transferBuffer.size())) > 0) {
        if (packageFile.write(transferBuffer.constData(), taken) != taken) {
            abandonUpdate(QStringLiteral("cannot write '%1': %2")
                              .arg(packageFile.fileName(), packageFile.errorString()));
            abortReply();
            return false;
        }
        setReceived(receivedBytes + qint32(taken));
        replyReceived += taken;
    }
    return true;
}

void PsUpdateDownloader::completeDownload()
{
    forgetReply();
    packageFile.close();
    emit downLoadFinished();
    unpackPackage();
}

void PsUpdateDownloader::forgetReply()
{
    reply->disconnect(this);
    reply->deleteLater();
    reply = nullptr;
}

void PsUpdateDownloader::abortReply()
{
    QNetworkReply* running = reply;
    forgetReply();
    running->abort();
    packageFile.close();
}

void PsUpdateDownloader::unpackPackage()
{
    assertInOwnThread();
    if (!packageFile.open(QIODevice::ReadOnly)) {
        CEF_LOG_INFO("Update Erro: cant read updates file!");
        failPackage(QStringLiteral("cannot read '%1'").arg(packageFile.fileName()));
        return;
    }
    PackageUnpacker unpacker(packageKind, publicKeyPem);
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
        failPackage(QStringLiteral("the %1 package from %2 was refused while unpacking")
                        .arg(packageKind, packageUrl));
        return;
    }
    if (packageFile.remove())
        emit unpressFinished(unpacker.version());
    else
        CEF_LOG_INFO(QStringLiteral("Update Error: cannot remove '%1'; the %2 package stays "
                                    "unreported")
                         .arg(packageFile.fileName(), packageKind));
}

// A complete file that failed its checks cannot be repaired by resuming it: it goes, so that
// the next try downloads the package afresh.
void PsUpdateDownloader::failPackage(const QString& reason)
{
    packageFile.remove();
    abandonUpdate(reason);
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

int PsUpdateDownloader::replyStatus() const
{
    return reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

void PsUpdateDownloader::assertInOwnThread() const
{
    Q_ASSERT_X(QThread::currentThread() == thread(), "PsUpdateDownloader",
               "slots run in the download thread");
}
