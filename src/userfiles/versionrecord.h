#pragma once
// The record of installed versions in an application directory,
// "Resources/profiles/installed_versions.ini": one group per package kind with its "version"
// ([html] version=1.0.0). Every build and release writes the versions it ships; the page
// installation, firmware writes, the Updater and install.sh (through the Updater) keep it up
// to date. The client's own version lives in conf.xml, where the update check reads it.
#include <QString>

class VersionRecord
{
public:
    explicit VersionRecord(const QString& applicationDirectory);

    static QString relativePath();  // "Resources/profiles/installed_versions.ini"
    QString path() const;

    // The recorded version of kind; empty when none is recorded.
    QString version(const QString& kind) const;
    // Records version for kind, keeping the other kinds. Refuses a text that is no version.
    // The file is replaced whole by the checked write (the old record stays on any failure).
    // False with *error set, naming the file, the system's error and its reason.
    bool setVersion(const QString& kind, const QString& version, QString* error = nullptr);

private:
    QString applicationDirectory;
};
