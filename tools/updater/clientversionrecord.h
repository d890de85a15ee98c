#pragma once
// The client version in conf.xml ("version" of root/client) is written here, by the Updater,
// once the staged files have replaced the installed ones, and never before: an update that
// did not get applied keeps the old version, so the next check offers it again. The version
// comes from "tupdates/client/staged-version", which the program wrote when it staged the
// package.
#include <QString>

class ClientVersionRecord
{
public:
    explicit ClientVersionRecord(const QString& applicationDirectory);

    // The staged version; empty when the program recorded none.
    QString stagedVersion() const;
    // Puts the staged version into conf.xml (written to a temporary file and renamed, every
    // other byte of the document kept). True when there was nothing to record or it was
    // written; false with error() set otherwise.
    bool record();
    // Puts version into conf.xml the same way; a text that is no version (VersionText) is
    // refused and nothing is written.
    bool record(const QString& version);
    // The client version conf.xml names; empty when it names none or cannot be read.
    QString recordedVersion() const;
    QString error() const { return failure; }

private:
    QString applicationDirectory;
    QString failure;
};
