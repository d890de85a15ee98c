#pragma once
// The update dialog's texts in the client's language (the "language" setting of conf.xml):
// English, Simplified Chinese ("zh"), Traditional Chinese ("zh-TW", "zh-HK"), German
// ("de-DE"), Japanese ("ja"), Russian ("ru") and Korean ("ko"), the languages of the page and
// of the tray menu; any other code reads English.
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
        IdCount
    };

    explicit UpdateTexts(const QString& languageCode);

    QString text(Id id) const;
    // "<kind> update failed: <why>" for a kind ("client", "html", "firmware").
    QString failure(const QString& kind, const UpdateFailure& failure) const;
    // Why, without the kind.
    QString reason(const UpdateFailure& failure) const;
    // The flashing sequence's own texts (FirmwareFlasher) in this language.
    QString firmwareText(const QString& flasherText) const;

    // Index of a language code in the tables: 0 for English and unknown codes.
    static int languageIndex(const QString& languageCode);

private:
    int language;
};
