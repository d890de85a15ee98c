#pragma once
// One run of an update: the downloads of the offered kinds, the installation of each (the page
// package copied into "view/", the firmware written into the keyboard, the client staged for
// the Updater) and the record of what got installed. Every offered kind ends in exactly one
// state: installed, staged (client) or failed with the reason. The dialog only shows these
// states; it never touches a download, a file or the keyboard.
//
// Runs on the GUI thread; each download runs in a thread of its own and reports through
// queued signals. Installing the page and flashing are step sequences driven by timers (no
// step waits inside the event loop); each runs to its end even when its run goes. At most one download per kind runs in the whole process: a new one waits,
// without blocking, until the thread of the one it replaces has ended.
#include "device/firmwareflasher.h"
#include "update/updatefailure.h"

#include <QHash>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>

class PsUpdateDownloader;
class QThread;
class UpdateHost;

class UpdateRun : public QObject
{
    Q_OBJECT
public:
    enum class State { Waiting, Downloading, Installing, Flashing, Installed, Staged, Failed };

    explicit UpdateRun(UpdateHost& host, QObject* parent = nullptr);
    ~UpdateRun() override;  // stops every download of the run (the threads end on their own)

    // The service's "ret" object and "deployment" list. The kinds that run are those offered
    // with a package URL, in the order client, html, firmware.
    void setOffer(const QJsonObject& packageInfo, const QStringList& kinds);
    QStringList kinds() const { return order; }

    // Starts every kind of the offer; retry() starts the failed ones again.
    void start();
    void retry();

    State state(const QString& kind) const;
    UpdateFailure failure(const QString& kind) const;
    // Every kind has ended (installed, staged or failed).
    bool settled() const;
    // Every kind was installed: nothing staged, nothing failed.
    bool allInstalled() const;
    bool anyFailed() const;
    bool anyBusy() const;
    bool flashing() const;
    // The flashing sequence's latest text (FirmwareFlasher's words).
    QString flashText() const { return lastFlashText; }

    // The installed version of a kind, as the update refuses anything older: the client's
    // from conf.xml, the page package's from the version record, the firmware's as the
    // keyboard reports it.
    QString installedVersion(const QString& kind) const;
    // The version record: appDir + "Resources/profiles/installed_versions.ini".
    static QString versionRecordPath();
    // The version of the staged client, read by the Updater once it has applied the files:
    // appDir + "tupdates/client/staged-version".
    static QString stagedVersionPath();
    // The firmware package kept for recovery, verified before its first block is written:
    // appDir + "tupdates/firmware/last/update.package".
    static QString keptFirmwarePackagePath();

public slots:
    // What happens when a kind's package has been verified and unpacked.
    void clientUnpacked(const QString& version);
    void pageUnpacked(const QString& version);
    void firmwareUnpacked(const QString& version);

signals:
    // Any kind changed state, or the flashing text changed.
    void changed();
    void progress(qint64 part, qint64 total);
    void flashingStarted();
    // Blocks the keyboard has taken of all, and the estimated seconds left (-1: not known yet,
    // before the first block is written).
    void flashProgress(int written, int total, int secondsLeft);

private:
    struct Kind {
        State state = State::Waiting;
        UpdateFailure failure;
        QString url;
        QPointer<QThread> thread;
        PsUpdateDownloader* downloader = nullptr;
        quint64 generation = 0;  // tells a stale signal of a replaced download apart
    };

    void startKind(const QString& kind);
    void launch(const QString& kind, quint64 generation);
    void stopDownload(Kind& entry);
    void setState(const QString& kind, State state);
    void fail(const QString& kind, const UpdateFailure& failure);
    void recordVersion(const QString& kind, const QString& version);
    bool keepFirmwareForRecovery();
    void flashEnded(const QString& version, FirmwareFlasher::Outcome outcome);
    void installDeferredPage();
    void reportFlashProgress(int written, int total);

    UpdateHost& host;
    QJsonObject packageInfo;
    QStringList order;
    QHash<QString, Kind> entries;
    QString lastFlashText;
    QElapsedTimer flashClock;  // since the first block went out
    // A page package that arrived while the keyboard was written (or while another
    // installation ran) waits for that to end.
    QString deferredPageVersion;
    bool pageDeferred = false;
};
