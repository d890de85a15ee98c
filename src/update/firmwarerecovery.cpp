#include "update/firmwarerecovery.h"

#include "device/firmwareflasher.h"
#include "log/cef_log.h"
#include "update/updatedlg.h"

#include <QFileInfo>

namespace FirmwareRecovery {

bool isNeeded(const LibdcEntryPoints& entries, bool keyboardPresent)
{
    if (keyboardPresent)
        return false;
    FirmwareFlasher probe(entries, [](const QString&) {});
    return probe.updateModePresent() && QFileInfo(updateDlg::lastFirmwareImagePath()).isFile();
}

bool recover(const LibdcEntryPoints& entries, const Tell& tell,
             const std::function<void(int)>& wait)
{
    CEF_LOG_INFO("Firmware: a keyboard was left in firmware-update mode, writing the last "
                 "firmware again");
    FirmwareFlasher flasher(
        entries, [](const QString& text) { CEF_LOG_INFO(QStringLiteral("Firmware: ") + text); },
        wait ? FirmwareFlasher::Wait(wait) : FirmwareFlasher::Wait(&FirmwareFlasher::waitProcessingEvents));
    const bool verified = flasher.rewriteFirmware(updateDlg::lastFirmwareImagePath())
                          == FirmwareFlasher::Outcome::Verified;
    CEF_LOG_INFO(verified ? QStringLiteral("Firmware: keyboard recovered")
                          : QStringLiteral("Firmware: keyboard recovery failed"));
    tell(QStringLiteral("ZQA300"),
         verified ? QStringLiteral("The keyboard's firmware update was interrupted; it has been "
                                   "completed and the keyboard restarted.")
                  : QStringLiteral("The keyboard is still in firmware-update mode and its "
                                   "firmware could not be written again. Please run the update "
                                   "again."));
    return verified;
}

} // namespace FirmwareRecovery
