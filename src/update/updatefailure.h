#pragma once
// Why one package kind of an update did not get installed. Every failure of a download, of
// its verification and unpacking, and of an installation ends in one of these, with a detail
// (a status number, a path, versions) that the text shown to the user names.
#include <QMetaType>
#include <QString>

struct UpdateFailure {
    enum class Reason {
        Network,             // connection refused, lost, name not found...
        ServerStatus,        // the server answered a status that carries no package
        Stalled,             // no byte arrived for the stall time-out
        Redirects,           // more than 5 redirects, or one to a scheme other than http(s)
        NoKey,               // the program has no update key: nothing can be verified
        BadSignature,        // not signed with the program's key
        WrongKind,           // signed, but for another kind
        BadDigest,           // the digest does not match the contents
        NoVersion,           // the signed descriptor names no version (an old-style package)
        OlderVersion,        // older than what is installed
        InvalidVersion,      // the signed version is no version (detail: it, detail2: why)
        InvalidInstalled,    // the installed version is unknown or no version (detail2: why)
        Damaged,             // the contents cannot be unpacked
        DiskFull,            // no space left for the package or its files
        CannotWrite,         // a staging or installed file cannot be written
        FileLocked,          // an installed file stayed in use and the user cancelled
        UpdaterPreparation,  // the staged updater could not be put in place
        Firmware,            // the keyboard did not take the firmware (detail: flasher's text)
        NoKeyboard,          // no keyboard to write the firmware into
    };
    Reason reason = Reason::Network;
    QString detail;
    QString detail2;
};

Q_DECLARE_METATYPE(UpdateFailure)
