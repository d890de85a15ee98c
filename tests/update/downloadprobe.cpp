/*
 * Builds a PsUpdateDownloader tied to a new QThread and connects its signals to lambdas whose
 * context object is this probe, so every signal appends to the probe's public fields. start() runs
 * the thread, and the destructor schedules the downloader's deletion, then stops and joins the
 * thread before deleting it.
 */
#include "downloadprobe.h"

#include "update/psupdatedownloader.h"

#include <QThread>

DownloadProbe::DownloadProbe(const QString& url, const QString& kind,
                             const QByteArray& publicKey)
    : thread(new QThread)
{
    // The thread is not started here, so all connections below exist before start() lets any work
    // run.
    downloader = new PsUpdateDownloader(thread, url, kind, publicKey);
    connect(downloader, &PsUpdateDownloader::finishPart, this,
            [this](qint64 got, qint64 total) { parts.append({got, total}); });
    connect(downloader, &PsUpdateDownloader::downLoadFinished, this, [this] { ++finished; });
    connect(downloader, &PsUpdateDownloader::downLoadFailed, this, [this] { ++failed; });
    connect(downloader, &PsUpdateDownloader::failedWith, this,
            [this](const UpdateFailure& failure) { failures.append(failure); });
    connect(downloader, &PsUpdateDownloader::unpressFinished, this,
            [this](const QString& version) { unpressed.append(version); });
}

DownloadProbe::~DownloadProbe()
{
    // deleteLater is queued before the thread stops. The QThread itself is deleted only after
    // wait() has returned.
    downloader->deleteLater();
    thread->quit();
    thread->wait();
    delete thread;
}

void DownloadProbe::start()
{
    thread->start();
}
