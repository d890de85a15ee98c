#include "update/updaterun.h"

#include "device/firmwareflasher.h"
#include "documents/checkedwrite.h"
#include "log/cef_log.h"
#include "platform/filecopy.h"
#include "update/pagepackageinstaller.h"
#include "update/psupdatedownloader.h"
#include "update/flashestimate.h"
#include "update/updatehost.h"
#include "update/updaterhandoff.h"
#include "update/updatestaging.h"
#include "userfiles/versionrecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

namespace {

const QString client = QStringLiteral("client");
const QString page = QStringLiteral("html");
const QString firmware = QStringLiteral("firmware");

// The download thread of each kind in the whole process, also of runs already gone: a new
// download of a kind starts only once the previous one's thread has ended, so that two
// writers never share a package file.
QHash<QString, QPointer<QThread>>& liveDownloads()
{
    static QHash<QString, QPointer<QThread>> threads;
    return threads;
}

QString appDir()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

QString verifiedFirmwarePackage()
{
    return kindFolder(firmware) + QStringLiteral("verified.package");
}

QString firmwareImagePath()
{
    return kindFolder(firmware) + QStringLiteral("ready/update.bin");
}

} // namespace

UpdateRun::UpdateRun(UpdateHost& host, QObject* parent) : QObject(parent), host(host)
{
    qRegisterMetaType<UpdateFailure>();
}

UpdateRun::~UpdateRun()
{
    for (Kind& entry : entries)
        stopDownload(entry);
}

QString UpdateRun::versionRecordPath()
{
    return VersionRecord(QCoreApplication::applicationDirPath()).path();
}

QString UpdateRun::stagedVersionPath()
{
    return stagedClientVersionPath();
}

QString UpdateRun::keptFirmwarePackagePath()
{
    return kindFolder(firmware) + QStringLiteral("last/update.package");
}

void UpdateRun::setOffer(const QJsonObject& info, const QStringList& offered)
{
    packageInfo = info;
    order.clear();
    const struct {
        QString kind;
        const char* member;
    } known[] = {{client, "clientPackage"}, {page, "devicePackage"}, {firmware, "firmwarePackage"}};
    for (const auto& candidate : known) {
        const QString url = info.value(QLatin1String(candidate.member)).toString();
        if (!offered.contains(candidate.kind) || url.isEmpty())
            continue;
        order.append(candidate.kind);
        entries[candidate.kind].url = url;
    }
}

void UpdateRun::start()
{
    for (const QString& kind : qAsConst(order))
        startKind(kind);
}

void UpdateRun::retry()
{
    for (const QString& kind : qAsConst(order)) {
        if (entries[kind].state == State::Failed)
            startKind(kind);
    }
}

UpdateRun::State UpdateRun::state(const QString& kind) const
{
    return entries.value(kind).state;
}

UpdateFailure UpdateRun::failure(const QString& kind) const
{
    return entries.value(kind).failure;
}

bool UpdateRun::settled() const
{
    for (const QString& kind : order) {
        const State current = entries.value(kind).state;
        if (current != State::Installed && current != State::Staged && current != State::Failed)
            return false;
    }
    return true;
}

bool UpdateRun::allInstalled() const
{
    for (const QString& kind : order) {
        if (entries.value(kind).state != State::Installed)
            return false;
    }
    return !order.isEmpty();
}

bool UpdateRun::anyFailed() const
{
    for (const QString& kind : order) {
        if (entries.value(kind).state == State::Failed)
            return true;
    }
    return false;
}

bool UpdateRun::anyBusy() const
{
    for (const QString& kind : order) {
        const State current = entries.value(kind).state;
        if (current == State::Downloading || current == State::Installing
            || current == State::Flashing)
            return true;
    }
    return false;
}

bool UpdateRun::flashing() const
{
    return entries.value(firmware).state == State::Flashing;
}

QString UpdateRun::installedVersion(const QString& kind) const
{
    if (kind == client)
        return host.confValue(QStringLiteral("version"));
    if (kind == firmware)
        return host.firstFirmwareVersion();
    return VersionRecord(QCoreApplication::applicationDirPath()).version(kind);
}

// The page package's version is what later packages are checked against; the firmware's is
// kept for the record only (the keyboard reports its own).
void UpdateRun::recordVersion(const QString& kind, const QString& version)
{
    QString error;
    if (!VersionRecord(QCoreApplication::applicationDirPath()).setVersion(kind, version, &error))
        CEF_LOG_INFO(QStringLiteral("Update Error: cannot record the %1 version: %2").arg(kind, error));
}

void UpdateRun::startKind(const QString& kind)
{
    Kind& entry = entries[kind];
    stopDownload(entry);
    const quint64 generation = ++entry.generation;
    entry.failure = UpdateFailure();
    setState(kind, State::Downloading);
    launch(kind, generation);
}

// Starts the download once no thread of this kind is left in the process. A thread goes
// (deleteLater from its finished()) on the GUI thread, so waiting for its destroyed() has no
// race with the check before it.
void UpdateRun::launch(const QString& kind, quint64 generation)
{
    Kind& entry = entries[kind];
    if (entry.generation != generation || entry.downloader || entry.state != State::Downloading)
        return;
    if (QThread* previous = liveDownloads().value(kind)) {
        connect(previous, &QObject::destroyed, this,
                [this, kind, generation] { launch(kind, generation); });
        return;
    }
    auto* thread = new QThread;
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    auto* downloader = new PsUpdateDownloader(thread, entry.url, kind, host.packageKey());
    downloader->setInstalledVersion(installedVersion(kind));
    if (kind == firmware)
        downloader->setVerifiedPackagePath(verifiedFirmwarePackage());
    const auto current = [this, kind, generation] {
        return entries.value(kind).generation == generation;
    };
    connect(downloader, &PsUpdateDownloader::finishPart, this,
            [this, current](qint64 part, qint64 total) {
                if (current())
                    emit progress(part, total);
            });
    connect(downloader, &PsUpdateDownloader::failedWith, this,
            [this, kind, current](const UpdateFailure& failure) {
                if (current())
                    fail(kind, failure);
            });
    void (UpdateRun::*unpacked)(const QString&) = kind == client ? &UpdateRun::clientUnpacked
                                                  : kind == page ? &UpdateRun::pageUnpacked
                                                                 : &UpdateRun::firmwareUnpacked;
    connect(downloader, &PsUpdateDownloader::unpressFinished, this,
            [this, unpacked, current](const QString& version) {
                if (current())
                    (this->*unpacked)(version);
            });
    entry.thread = thread;
    entry.downloader = downloader;
    liveDownloads()[kind] = thread;
    thread->start(QThread::InheritPriority);
}

// The downloader goes with its thread's end; nothing here waits for it.
void UpdateRun::stopDownload(Kind& entry)
{
    if (!entry.downloader)
        return;
    entry.downloader->disconnect(this);
    entry.downloader->deleteLater();
    if (entry.thread)
        entry.thread->quit();
    entry.downloader = nullptr;
}

void UpdateRun::setState(const QString& kind, State state)
{
    Kind& entry = entries[kind];
    entry.state = state;
    if (state != State::Downloading)
        stopDownload(entry);
    emit changed();
}

void UpdateRun::fail(const QString& kind, const UpdateFailure& failure)
{
    entries[kind].failure = failure;
    CEF_LOG_INFO(QStringLiteral("Update Error: the %1 update failed (reason %2: %3 %4)")
                     .arg(kind)
                     .arg(int(failure.reason))
                     .arg(failure.detail, failure.detail2));
    setState(kind, State::Failed);
}

// The client is staged; the Updater applies it at exit and records its version in conf.xml
// only once the files are in place, so a failed update is offered again.
void UpdateRun::clientUnpacked(const QString& version)
{
    if (!UpdaterHandoff::prepareUpdater()) {
        fail(client, {UpdateFailure::Reason::UpdaterPreparation,
                      QDir::toNativeSeparators(appDir() + UpdaterHandoff::updaterName()), QString()});
        return;
    }
    // Through the checked write: a failed write or sync must not leave a record that names a
    // version whose files the Updater cannot trust.
    const platform::FileOutcome written =
        CheckedWrite::replace(stagedVersionPath(), version.toUtf8());
    if (!written.ok()) {
        abandonUpdate(QStringLiteral("cannot write '%1': %2").arg(stagedVersionPath(), written.error));
        fail(client, {written.failure == platform::FileFailure::NoSpace || lacksSpace(kindFolder(client), 1)
                          ? UpdateFailure::Reason::DiskFull
                          : UpdateFailure::Reason::CannotWrite,
                      QDir::toNativeSeparators(stagedVersionPath()), QString()});
        return;
    }
    UpdaterHandoff::setUpdateReady();
    CEF_LOG_INFO(QStringLiteral("Update Info: client %1 staged, restart offered").arg(version));
    setState(client, State::Staged);
}

void UpdateRun::pageUnpacked(const QString& version)
{
    setState(page, State::Installing);
    // A page package that arrived while the keyboard is written, or while another run's
    // installation still goes on, waits for that to end: its installation may ask the user,
    // and a question must never hold up a flash.
    if (flashing() || PagePackageInstaller::isInstalling()) {
        pageDeferred = true;
        deferredPageVersion = version;
        if (!flashing())
            QTimer::singleShot(PagePackageInstaller::pauseMs, this, &UpdateRun::installDeferredPage);
        return;
    }
    // The installation runs to its end even when the run goes meanwhile (its dialog closed):
    // a page half copied is worse than a result nobody reads.
    auto* installer = new PagePackageInstaller(PagePackageInstaller::defaultFolders());
    QPointer<UpdateRun> self(this);
    installer->install([self, installer, version](bool installed) {
        installer->deleteLater();
        if (!self)
            return;
        if (!installed) {
            self->fail(page, installer->failure());
            return;
        }
        self->recordVersion(page, version);
        self->setState(page, State::Installed);
        self->host.pagePackageInstalled();
    });
}

void UpdateRun::installDeferredPage()
{
    if (!pageDeferred || state(page) != State::Installing)
        return;
    pageDeferred = false;
    pageUnpacked(deferredPageVersion);
}

// The verified package is copied to the recovery place before anything is sent to the
// keyboard, so that a flash cut off halfway, even the first one, can be finished at the next
// start from a package that is verified again.
bool UpdateRun::keepFirmwareForRecovery()
{
    const QString kept = keptFirmwarePackagePath();
    return QDir().mkpath(QFileInfo(kept).absolutePath())
           && platform::copyFileReplacing(verifiedFirmwarePackage(), kept)
                  == platform::CopyResult::Copied;
}

// The time left is the pace of the blocks written so far applied to the blocks still to go.
void UpdateRun::reportFlashProgress(int written, int total)
{
    if (written == 0)
        flashClock.start();
    const int secondsLeft = FlashEstimate::secondsLeft(written, total, flashClock.elapsed());
    emit flashProgress(written, total, secondsLeft);
}

void UpdateRun::firmwareUnpacked(const QString& version)
{
    const LibdcEntryPoints* deviceEntries = host.deviceEntryPoints();
    if (!deviceEntries || host.firstHardwareId().isEmpty()) {
        fail(firmware, {UpdateFailure::Reason::NoKeyboard, QString(), QString()});
        return;
    }
    if (!keepFirmwareForRecovery()) {
        fail(firmware, {UpdateFailure::Reason::CannotWrite,
                        QDir::toNativeSeparators(keptFirmwarePackagePath()), QString()});
        return;
    }
    lastFlashText = FirmwareFlasher::flashingText();
    CEF_LOG_INFO(QStringLiteral("Update Info: writing firmware %1 into the keyboard").arg(version));
    setState(firmware, State::Flashing);
    emit flashingStarted();
    // Like the page's installation, the flash runs to its end even when the run goes: the
    // keyboard must not be left half written.
    QPointer<UpdateRun> self(this);
    auto* flasher = new FirmwareFlasher(*deviceEntries, [self](const QString& text) {
        if (!self)
            return;
        self->lastFlashText = text;
        emit self->changed();
    });
    flasher->setProgress([self](int written, int total) {
        if (self)
            self->reportFlashProgress(written, total);
    });
    flasher->flashFirmware(host.firstHardwareId(), firmwareImagePath(),
                           [self, flasher, version](FirmwareFlasher::Outcome outcome) {
                               flasher->deleteLater();
                               if (self)
                                   self->flashEnded(version, outcome);
                           });
}

void UpdateRun::flashEnded(const QString& version, FirmwareFlasher::Outcome outcome)
{
    if (pageDeferred)
        QTimer::singleShot(0, this, &UpdateRun::installDeferredPage);
    switch (outcome) {
    case FirmwareFlasher::Outcome::Verified:
        recordVersion(firmware, version);
        setState(firmware, State::Installed);
        return;
    case FirmwareFlasher::Outcome::NotStarted:
        fail(firmware, {UpdateFailure::Reason::NoKeyboard, QString(), QString()});
        return;
    case FirmwareFlasher::Outcome::UpdateModeMissing:
    case FirmwareFlasher::Outcome::Failed:
        fail(firmware, {UpdateFailure::Reason::Firmware, lastFlashText, QString()});
        return;
    }
}
