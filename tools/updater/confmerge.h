#pragma once
// A newer release's client configuration brought into the user's: what the user's file lacks
// (attributes, and elements such as a new device) is added with the new release's values;
// every value the user's file holds stays as it is, and so do its comments. Elements are paired
// by name and, where they have one, by their "deviceId" or "name" attribute, else by their
// place among equal names; an element whose identifying value the release renamed is updated
// in place (it takes the new value), never added a second time.
// Used by the Updater for a client package's conf.xml, and by install.sh on a reinstall
// ("Updater -merge-conf <new conf.xml> <user's conf.xml>").
#include <QByteArray>
#include <QString>
#include <optional>

class ConfMerge
{
public:
    // The user's document with what newer adds; nothing when either does not parse.
    static std::optional<QByteArray> merge(const QByteArray& user, const QByteArray& newer);

    // Merges newerPath into userPath in place (through a temporary file), keeping the user's
    // file as it was beside it ("<name>.<date-time>.bak", a name no other backup has) when
    // anything changed. False with
    // the user's file untouched when it cannot be done.
    static bool mergeFile(const QString& newerPath, const QString& userPath,
                          QString* error = nullptr);
};
