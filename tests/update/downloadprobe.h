#pragma once
// Runs one PsUpdateDownloader in its own thread, as the update dialog does, and records its
// signals in the test's thread.
#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>

#include "update/updatefailure.h"

class PsUpdateDownloader;
class QThread;

class DownloadProbe : public QObject
{
    Q_OBJECT
public:
    DownloadProbe(const QString& url, const QString& kind, const QByteArray& publicKey);
    ~DownloadProbe() override;

    void start();
    // True once the download failed or the package was unpacked.
    bool settled() const { return failed > 0 || !unpressed.isEmpty() || !failures.isEmpty(); }

    PsUpdateDownloader* downloader;
    QList<QPair<qint64, qint64>> parts;
    int finished = 0;
    int failed = 0;
    QStringList unpressed;
    QList<UpdateFailure> failures;  // every failure with its reason

private:
    QThread* thread;
};
