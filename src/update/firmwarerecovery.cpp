/*
 * Recovers a keyboard stuck in firmware-update mode. isNeeded probes with a FirmwareFlasher whose
 * log sink discards its text, then checks that the kept package exists. recover first verifies and
 * unpacks that package; on failure it tells the user and calls done(false) at once, writing
 * nothing. Otherwise a heap-allocated FirmwareFlasher rewrites the image, and its completion
 * callback schedules its deletion, logs, records the firmware version on success, tells the user
 * and calls done.
 */
#include "update/firmwarerecovery.h"

#include "device/firmwareflasher.h"
#include "log/cef_log.h"
#include "update/packageunpacker.h"
#include "update/updaterun.h"
#include "update/updatetexts.h"
#include "userfiles/versionrecord.h"

#include <QCoreApplication>

#include <QFile>
#include <QFileInfo>

namespace FirmwareRecovery {

namespace {

void tellOutcome(const Tell& tell, bool verified)
{
    const UpdateTexts texts;
    tell(QStringLiteral("ZQA300"),
         texts.text(verified ? UpdateTexts::Recovered : UpdateTexts::RecoveryFailed));
}

// The kept package, verified and unpacked into the firmware's ready folder.
bool unpackKeptPackage(const QByteArray& publicKeyPem, QString* imagePath, QString* version)
{
    QFile kept(UpdateRun::keptFirmwarePackagePath());
    if (!kept.open(QIODevice::ReadOnly)) {
        CEF_LOG_INFO(QStringLiteral("Firmware: cannot read the kept package '%1'")
                         .arg(kept.fileName()));
        return false;
    }
    PackageUnpacker unpacker(QStringLiteral("firmware"), publicKeyPem);
    if (!unpacker.unpack(kept.readAll())) {
        CEF_LOG_INFO("Firmware: the kept package failed its verification, nothing is written");
        return false;
    }
    *imagePath = unpacker.readyFolder() + QStringLiteral("/update.bin");
    *version = unpacker.version();
    return true;
}

} // namespace

bool isNeeded(const LibdcEntryPoints& entries, bool keyboardPresent)
{
    // A keyboard seen in normal mode means nothing is stuck, so the device probe is skipped.
    if (keyboardPresent)
        return false;
    FirmwareFlasher probe(entries, [](const QString&) {});
    return probe.updateModePresent() && QFileInfo(UpdateRun::keptFirmwarePackagePath()).isFile();
}

void recover(const LibdcEntryPoints& entries, const QByteArray& publicKeyPem, const Tell& tell,
             std::function<void(bool recovered)> done, FirmwareFlasher::Wait wait)
{
    CEF_LOG_INFO("Firmware: a keyboard was left in firmware-update mode, writing the kept "
                 "firmware again");
    QString imagePath;
    QString version;
    if (!unpackKeptPackage(publicKeyPem, &imagePath, &version)) {
        tellOutcome(tell, false);
        // done may be empty; it is only called when set.
        if (done)
            done(false);
        return;
    }
    auto* flasher = new FirmwareFlasher(
        entries, [](const QString& text) { CEF_LOG_INFO(QStringLiteral("Firmware: ") + text); },
        std::move(wait));
    flasher->rewriteFirmware(imagePath, [=](FirmwareFlasher::Outcome outcome) {
        // deleteLater defers the deletion to the event loop, because this callback is invoked by
        // the flasher that it would otherwise destroy.
        flasher->deleteLater();
        const bool verified = outcome == FirmwareFlasher::Outcome::Verified;
        CEF_LOG_INFO(verified
                         ? QStringLiteral("Firmware: keyboard recovered with firmware %1").arg(version)
                         : QStringLiteral("Firmware: keyboard recovery failed"));
        QString error;
        // A failure to record the version is only logged; the outcome told and passed to done
        // stays verified.
        if (verified
            && !VersionRecord(QCoreApplication::applicationDirPath())
                    .setVersion(QStringLiteral("firmware"), version, &error))
            CEF_LOG_INFO(QStringLiteral("Firmware: ") + error);
        tellOutcome(tell, verified);
        if (done)
            done(verified);
    });
}

} // namespace FirmwareRecovery
