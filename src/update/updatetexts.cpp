/*
 * Turns update message ids and failure reasons into translated text. Two static tables hold the
 * English sources: texts is indexed by Id, and reasons is searched row by row for an UpdateFailure
 * reason. Both are marked with QT_TRANSLATE_NOOP so translation tools find them, and translate()
 * looks them up in the "UpdateTexts" context each time a text is asked for. Firmware failures are
 * told by matching the flasher's own texts to Ids, and failure() puts a kind word and a reason
 * into FailedFormat.
 */
#include "update/updatetexts.h"

#include "device/firmwareflasher.h"

#include <QCoreApplication>

namespace {

// Indexed by UpdateTexts::Id.
const char* const texts[UpdateTexts::IdCount] = {
    /* Offer */ QT_TRANSLATE_NOOP("UpdateTexts", "Found the new version,update now?"),
    /* Cancel */ QT_TRANSLATE_NOOP("UpdateTexts", "Cancel"),
    /* Update */ QT_TRANSLATE_NOOP("UpdateTexts", "Update"),
    /* Downloading */ QT_TRANSLATE_NOOP("UpdateTexts", "Downloading package resources..."),
    /* Installing */ QT_TRANSLATE_NOOP("UpdateTexts", "Installing..."),
    /* RestartOffer */ QT_TRANSLATE_NOOP("UpdateTexts", "The download is complete,Restart now?"),
    /* RestartNow */ QT_TRANSLATE_NOOP("UpdateTexts", "Restart Now"),
    /* Latest */ QT_TRANSLATE_NOOP("UpdateTexts", "The current version is the latest version"),
    /* Confirm */ QT_TRANSLATE_NOOP("UpdateTexts", "OK"),
    /* Complete */ QT_TRANSLATE_NOOP("UpdateTexts", "Update Complete"),
    /* Retry */ QT_TRANSLATE_NOOP("UpdateTexts", "Retry"),
    /* Close */ QT_TRANSLATE_NOOP("UpdateTexts", "Close"),
    /* Flashing */ QT_TRANSLATE_NOOP("UpdateTexts", "Updating the keyboard firmware, please do not unplug the keyboard"),
    /* UpdateModeMissing */ QT_TRANSLATE_NOOP("UpdateTexts", "The keyboard did not enter firmware-update mode; nothing was written"),
    /* FirmwareWritten */ QT_TRANSLATE_NOOP("UpdateTexts", "Firmware written"),
    /* FirmwareWriteFailed */ QT_TRANSLATE_NOOP("UpdateTexts", "Writing the firmware failed"),
    /* FirmwareVerified */ QT_TRANSLATE_NOOP("UpdateTexts", "Verified, starting the keyboard"),
    /* FirmwareVerifyFailed */ QT_TRANSLATE_NOOP("UpdateTexts", "Verification failed, please update again"),
    /* ExitRefused */ QT_TRANSLATE_NOOP("UpdateTexts", "The keyboard's firmware is being written. Please wait until it has "
        "finished before you exit."),
    /* KindClient */ QT_TRANSLATE_NOOP("UpdateTexts", "Program"),
    /* KindPage */ QT_TRANSLATE_NOOP("UpdateTexts", "Page"),
    /* KindFirmware */ QT_TRANSLATE_NOOP("UpdateTexts", "Firmware"),
    /* FailedFormat */ QT_TRANSLATE_NOOP("UpdateTexts", "%1 update failed: %2"),
    /* Recovered */ QT_TRANSLATE_NOOP("UpdateTexts", "The keyboard's firmware update was interrupted; it has been completed "
        "and the keyboard restarted."),
    /* RecoveryFailed */ QT_TRANSLATE_NOOP("UpdateTexts", "The keyboard is still in firmware-update mode and its firmware could "
        "not be written again. Please run the update again."),
    /* Title */ QT_TRANSLATE_NOOP("UpdateTexts", "ZQA300 Update"),
    /* Checking */ QT_TRANSLATE_NOOP("UpdateTexts", "Checking for updates…"),
    /* CheckNetwork */ QT_TRANSLATE_NOOP("UpdateTexts", "The update service could not be reached (%1). Please check the "
        "network and try again."),
    /* CheckNoAnswer */ QT_TRANSLATE_NOOP("UpdateTexts", "The update service did not answer within %1 seconds. Please try again "
        "later."),
    /* CheckStatus */ QT_TRANSLATE_NOOP("UpdateTexts", "The update service answered with an error (HTTP %1). Please try again "
        "later."),
    /* CheckBadAnswer */ QT_TRANSLATE_NOOP("UpdateTexts", "The update service sent an answer that could not be read. Please try "
        "again later."),
    /* FlashProgress */ QT_TRANSLATE_NOOP("UpdateTexts", "Writing block %1 of %2 (%3%), about %4 s left"),
    /* ExitRefusedPageInstall */ QT_TRANSLATE_NOOP("UpdateTexts", "The program's page is being updated. Please wait until "
        "it has finished before you exit."),
};

using Reason = UpdateFailure::Reason;

// One failure reason with its English source. A source may hold %1 and %2, which reason() fills
// from the failure's detail and detail2.
struct ReasonRow {
    Reason reason;
    const char* text;
};

// A reason missing from this table, other than Firmware, gives reason() an empty text. The order
// does not matter, but a reason listed twice answers with its first row only.
const ReasonRow reasons[] = {
    {Reason::Network, QT_TRANSLATE_NOOP("UpdateTexts", "Download failed, please check the network")},
    {Reason::ServerStatus, QT_TRANSLATE_NOOP("UpdateTexts", "the update server answered with status %1; nothing was downloaded.")},
    {Reason::Stalled, QT_TRANSLATE_NOOP("UpdateTexts", "the update server sent no data for 30 seconds; the download was "
        "stopped.")},
    {Reason::Redirects, QT_TRANSLATE_NOOP("UpdateTexts", "the update server redirected too often or to an address that is not "
        "http or https.")},
    {Reason::NoKey, QT_TRANSLATE_NOOP("UpdateTexts", "this program has no update key, so the package cannot be checked and "
        "was refused.")},
    {Reason::BadSignature, QT_TRANSLATE_NOOP("UpdateTexts", "the package is not signed by the maker and was refused.")},
    {Reason::WrongKind, QT_TRANSLATE_NOOP("UpdateTexts", "the package is of another kind than offered and was refused.")},
    {Reason::BadDigest, QT_TRANSLATE_NOOP("UpdateTexts", "the package is damaged (its checksum does not match) and was refused.")},
    {Reason::NoVersion, QT_TRANSLATE_NOOP("UpdateTexts", "the package does not name its version and was refused.")},
    {Reason::OlderVersion, QT_TRANSLATE_NOOP("UpdateTexts", "the package (version %1) is older than the installed version %2 and "
        "was refused.")},
    {Reason::InvalidVersion, QT_TRANSLATE_NOOP("UpdateTexts", "the package's version \"%1\" is not a version number (%2) and was "
        "refused.")},
    {Reason::InvalidInstalled, QT_TRANSLATE_NOOP("UpdateTexts", "the installed version \"%1\" cannot be read (%2), so the package "
        "cannot be checked against it and was refused.")},
    {Reason::Damaged, QT_TRANSLATE_NOOP("UpdateTexts", "the package could not be unpacked and was refused.")},
    {Reason::DiskFull, QT_TRANSLATE_NOOP("UpdateTexts", "the disk is full; the package could not be saved.")},
    {Reason::CannotWrite, QT_TRANSLATE_NOOP("UpdateTexts", "a file could not be written: %1")},
    {Reason::FileLocked, QT_TRANSLATE_NOOP("UpdateTexts", "%1 is in use by another program; the installation was cancelled and "
        "nothing was changed.")},
    {Reason::UpdaterPreparation, QT_TRANSLATE_NOOP("UpdateTexts", "the updater could not be prepared (%1); the program update was not "
        "staged.")},
    {Reason::NoKeyboard, QT_TRANSLATE_NOOP("UpdateTexts", "no keyboard is connected; the firmware was not written.")},
};

// The translation of one of the sources above.
QString translated(const char* source)
{
    // The context must be the same "UpdateTexts" that QT_TRANSLATE_NOOP marks, or the lookup finds
    // no translation and returns the English source.
    return QCoreApplication::translate("UpdateTexts", source);
}

} // namespace

const char* UpdateTexts::source(Id id)
{
    // An id outside the enum gives an empty source instead of reading past the table.
    return id >= 0 && id < IdCount ? texts[id] : "";
}

QString UpdateTexts::text(Id id) const
{
    if (id < 0 || id >= IdCount)
        return QString();
    // Translated on each call, so a language switched after start-up shows from the next text on.
    return translated(texts[id]);
}

QString UpdateTexts::reason(const UpdateFailure& failure) const
{
    // A firmware failure carries the flasher's text in detail instead of having a table row.
    if (failure.reason == Reason::Firmware)
        return firmwareText(failure.detail);
    for (const ReasonRow& row : reasons) {
        if (row.reason != failure.reason)
            continue;
        const QString text = translated(row.text);
        // A text with %2 takes both details in one arg call. For example, OlderVersion with detail
        // "1.0" and detail2 "1.2" reads "... (version 1.0) is older than the installed version 1.2
        // ...". A text with only %1 takes detail, and one without markers is returned as it is.
        if (text.contains(QLatin1String("%2")))
            return text.arg(failure.detail, failure.detail2);
        return text.contains(QLatin1String("%1")) ? text.arg(failure.detail) : text;
    }
    return QString();
}

QString UpdateTexts::failure(const QString& kind, const UpdateFailure& failure) const
{
    // Any kind other than "client" or "firmware", such as "html", is told as a page.
    const Id word = kind == QLatin1String("client") ? KindClient
                    : kind == QLatin1String("firmware") ? KindFirmware
                                                        : KindPage;
    // For example, kind "html" with DiskFull gives "Page update failed: the disk is full; the
    // package could not be saved." in English.
    return text(FailedFormat).arg(text(word), reason(failure));
}

QString UpdateTexts::firmwareText(const QString& flasherText) const
{
    // Each known flasher text is paired with the Id that says the same in the installed language.
    // The match is exact, character by character.
    const struct {
        QString flasher;
        Id id;
    } known[] = {
        {FirmwareFlasher::flashingText(), Flashing},
        {FirmwareFlasher::updateModeMissingText(), UpdateModeMissing},
        {FirmwareFlasher::writtenText(), FirmwareWritten},
        {FirmwareFlasher::writeFailedText(), FirmwareWriteFailed},
        {FirmwareFlasher::verifiedText(), FirmwareVerified},
        {FirmwareFlasher::verifyFailedText(), FirmwareVerifyFailed},
    };
    for (const auto& entry : known) {
        if (entry.flasher == flasherText)
            return text(entry.id);
    }
    // A flasher text that is not in the list is shown as it came, untranslated.
    return flasherText;
}
