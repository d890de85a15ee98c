#pragma once
// A keyboard left in firmware-update mode (the update was cut short, for example by a pulled
// cable) shows up only as the update-mode device, never as a keyboard. At start-up the last
// firmware image that the keyboard verified, kept in "tupdates/firmware/last/update.bin", is
// written again through the same sequence; the outcome is logged and told to the user.
#include "device/libdcentrypoints.h"

#include <QString>

#include <functional>

namespace FirmwareRecovery {

using Tell = std::function<void(const QString& title, const QString& text)>;

// True when a recovery is due: no keyboard in normal mode, the update-mode device present and
// a kept image.
bool isNeeded(const LibdcEntryPoints& entries, bool keyboardPresent);
// Writes the kept image again; true when the keyboard verified and started it.
bool recover(const LibdcEntryPoints& entries, const Tell& tell,
             const std::function<void(int)>& wait = {});

} // namespace FirmwareRecovery
