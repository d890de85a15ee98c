#pragma once
// A keyboard left in firmware-update mode (the update was cut short, for example by a pulled
// cable) shows up only as the update-mode device, never as a keyboard. At start-up the
// firmware package kept before the first block of the last update was written
// ("tupdates/firmware/last/update.package") is verified again (signature, kind and digest),
// unpacked and written through the same sequence; the outcome is logged and told to the user.
#include "device/firmwareflasher.h"
#include "device/libdcentrypoints.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace FirmwareRecovery {

using Tell = std::function<void(const QString& title, const QString& text)>;

// True when a recovery is due: no keyboard in normal mode, the update-mode device present and
// a kept package.
bool isNeeded(const LibdcEntryPoints& entries, bool keyboardPresent);
// Verifies the kept package with publicKeyPem and writes its image again; done(true) once the
// keyboard verified and started it. The writing goes on in the event loop's turns (wait:
// the flasher's pauses, timers when empty). A package that fails verification is never
// written. The message goes out in the language of the native texts (NativeLanguage).
void recover(const LibdcEntryPoints& entries, const QByteArray& publicKeyPem, const Tell& tell,
             std::function<void(bool recovered)> done, FirmwareFlasher::Wait wait = {});

} // namespace FirmwareRecovery
