#pragma once
// Which files of an application directory are the user's. The page installer, the Updater's
// client installer and install.sh (through "Updater -place-files") all decide with this one
// rule, so a file is the user's or the program's the same way whichever road brought it.
//
//   - the user's documents, the ".xml" files below "view/xml/" (the extension in any case),
//     are the user's: an incoming copy never replaces the user's file; it lands beside it as
//     the shipped default, "<name>.default.xml", unless the incoming files bring that default
//     themselves;
//   - the user's settings, "Resources/profiles/conf.xml", are the user's too: when the user has
//     them the incoming copy is merged into them (ConfMerge), never copied over them;
//   - a shipped default ("*.default.xml") is the program's and is replaced;
//   - the documents' history ("view/xml/history/"), the version record and anything below
//     "tupdates/" are never written by a package: only the program's document store, the
//     version recorder and the update machinery write them;
//   - everything else is the program's and is replaced.
// Paths are relative to the application directory, with "/" separators.
#include <QString>

class UserFileRule
{
public:
    enum class Kind { Program, User, Settings, Never };

    static Kind kindOf(const QString& relative);
    // Where an incoming file for relative goes: relative itself, its shipped-default name when
    // the user has a file there (userHasIt), or empty when it is not copied (never written,
    // merged, or its default comes with the incoming files: incomingHasDefault).
    static QString targetOf(const QString& relative, bool userHasIt, bool incomingHasDefault);
    // "view/xml/a.xml" -> "view/xml/a.default.xml".
    static QString defaultNameOf(const QString& relative);
    static QString kindName(Kind kind);  // "program", "user", "settings", "never"
};
