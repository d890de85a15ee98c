#pragma once
// Downloads one update package into appDir + "tupdates/<kind>/", in a thread of its own,
// resuming a partial file from its last 100 KiB boundary, then verifies and unpacks it into
// "tupdates/<kind>/ready". Owners follow it through queued signals. The transfer runs in the
// download thread itself (HttpDownload), so no piece of the package crosses another thread.
#include "update/httpdownload.h"
#include "update/updatefailure.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QObject>
#include <QString>

#include <optional>

class QThread;
class QTimer;

class PsUpdateDownloader : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 resumeBlock = 102400;

    // Runs in the creating thread: prepares the staging folders and the package file, then
    // moves itself to `thread`, whose started() starts the download. publicKeyPem is the
    // Ed25519 key that packages must be signed with (see PackageSignature::readKeyFile).
    PsUpdateDownloader(QThread* thread, const QString& url, const QString& kind,
                       const QByteArray& publicKeyPem);
    ~PsUpdateDownloader() override;

    QString packageFilePath() const { return packageFile.fileName(); }
    // Set before the thread starts. A package signed with an older version than this is
    // refused. keepPath: where the verified package file goes instead of being removed (the
    // firmware's recovery copy); empty to remove it.
    void setInstalledVersion(const QString& version) { installedVersion = version; }
    void setVerifiedPackagePath(const QString& path) { keepPath = path; }

    // A transfer that receives no byte for this long fails (30 s; tests shorten it).
    static void setStallTimeout(int milliseconds);
    static int stallTimeout();
    // Safe from any thread: the counters are read under the lock that guards their writes.
    qint32 receivedByteCount() const;
    qint32 totalByteCount() const;

    // Verifies and unpacks the complete, closed package file; ends with unpressFinished or,
    // after logging why, with abandonUpdate.
    void unpackPackage();

    // The package file name for a URL: its last path segment, else "tupdate-<number>", with
    // packageFileSuffix appended, so that no URL can name the unpacking folders ("temp",
    // "ready") or "." and "..".
    static QString packageNameFromUrl(const QString& url);
    static constexpr char packageFileSuffix[] = ".download";

public slots:
    void start();
    void sendRequest();

signals:
    void finishPart(qint64 got, qint64 total);
    void downLoadFinished();
    void downLoadFailed();
    void unpressFinished(QString version);
    // Every failure, with why (downLoadFailed still comes for transfer failures as well).
    void failedWith(UpdateFailure failure);

private:
    void initOutput();
    void keepWholeBlocks(qint64 size);
    void partMetaGot(const HttpDownload::Head& head);
    void partArrived(const char* data, qint64 size);
    void partFinished(qint64 got, qint64 total);
    void partEnded(bool complete);
    void readContentRange(const HttpDownload::RawHeaders& headers);
    void restartFile();
    bool acceptStatus(int status);
    bool append(const char* data, qint64 size);
    void completeDownload();
    void endWithFailure(const QString& reason);
    void endWithFailure(const UpdateFailure& failure, const QString& reason);
    void stalled();
    void forgetReply();
    void endTransfer();
    void failPackage(const UpdateFailure& failure, const QString& reason);
    // Bytes of the current reply written to the file.
    qint64 receivedInReply() const { return receivedBytes - resumedFrom; }
    void setReceived(qint32 value);
    void setTotal(qint32 value);
    void assertInOwnThread() const;

    QString packageUrl;
    QString packageKind;
    QByteArray publicKeyPem;
    std::optional<QString> installedVersion;  // unset: see PackageUnpacker
    QString keepPath;
    QTimer* stallTimer;
    HttpDownload* reply = nullptr;  // the transfer in progress
    qint32 receivedBytes = 0;
    qint32 totalBytes = 0;
    qint64 resumedFrom = 0;    // bytes the file held when the current reply was requested
    qint64 replyLength = -1;   // length the current reply announced, -1 for none
    QElapsedTimer sinceProgress;
    QFile packageFile;
    mutable QMutex mutex;
};
