#pragma once
// The texts of updates (the update dialog, its tray messages, the exit refused during an update)
// by what they say. Each is an English source text translated by the installed translator
// (NativeLanguage), so it reads in the client's language at the moment it is asked for.
#include "update/updatefailure.h"

#include <QString>

class UpdateTexts
{
public:
    enum Id {
        Offer,            // "Found the new version,update now?"
        Cancel,
        Update,
        Downloading,
        Installing,
        RestartOffer,     // "The download is complete,Restart now?"
        RestartNow,
        Latest,           // "The current version is the latest version"
        Confirm,
        Complete,         // "Update Complete"
        Retry,
        Close,
        Flashing,
        UpdateModeMissing,
        FirmwareWritten,
        FirmwareWriteFailed,
        FirmwareVerified,
        FirmwareVerifyFailed,
        ExitRefused,      // Exit asked for while the keyboard's firmware is written
        KindClient,
        KindPage,
        KindFirmware,
        FailedFormat,     // %1: the kind's word, %2: why
        Recovered,        // an interrupted firmware update was finished at start-up
        RecoveryFailed,
        Title,            // the dialog's window title
        Checking,         // a check asked again with Retry is under way
        CheckNetwork,     // %1: the network's error
        CheckNoAnswer,    // %1: seconds waited
        CheckStatus,      // %1: the HTTP status
        CheckBadAnswer,
        FlashProgress,    // %1 blocks written of %2, %3 percent, about %4 s left
        ExitRefusedPageInstall, // Exit asked for while a page package is installed
        IdCount
    };

    // The text in the language installed now.
    QString text(Id id) const;
    // The English source of a text (what the translations are looked up by).
    static const char* source(Id id);
    // "<kind> update failed: <why>" for a kind ("client", "html", "firmware").
    QString failure(const QString& kind, const UpdateFailure& failure) const;
    // Why, without the kind.
    QString reason(const UpdateFailure& failure) const;
    // The flashing sequence's own texts (FirmwareFlasher) in this language.
    QString firmwareText(const QString& flasherText) const;
};
