#pragma once
// The steps of documentwriter that run the update machinery and the crash handler against a
// fixture's application directory (see documentwriter.cpp for the step names).

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace updatesteps {

// A freshly signed page package holding <relative> = text, served by the development update
// server on loopback from folder (outside the application directory: the faults aim at the
// staging). The server is this process's child and goes with this object, so a download killed
// by a fault (in another process) leaves no server behind.
class PackageServer {
public:
    ~PackageServer();
    bool start(const QString& folder, const QString& relative, const QByteArray& text);
    QString url;
    QString keyFile;     // the public key, for the process that downloads
    QByteArray publicPem;

private:
    QProcess server;
};

// Downloads the package at url and verifies and unpacks it into tupdates/html/ready, as the
// update run does: "ok:<version>" or "failed:<reason number>:<what the user reads>".
QString downloadAndUnpack(const QString& url, const QByteArray& publicPem);

// Stages <text> as the Updater a client package brings and puts it in place
// (UpdaterHandoff::prepareUpdater): "ok", "elevated:<the staged one starts elevated>" or
// "failed:<the log's last line>".
QString handOffUpdater(const QString& applicationDir, const QByteArray& text);

// Files a small dump named <uuid>.dmp (put in the application directory first) with the real
// CrashReporter run from the application directory: "ok" or "failed:<what it said>".
QString fileCrashReport(const QString& applicationDir, const QString& uuid);

// Installs the crash handler (dumps into the application directory, the reporter
// <applicationDir>/CrashReporter) and crashes. Does not return.
[[noreturn]] void crashNow(const QString& applicationDir);

// The steps that must run with the application directory as the program's own folder
// (the update staging is found beside the executable): true when this process is not there
// yet, in which case output holds the lines a copy of it printed there.
bool runFromApplicationDir(const QString& applicationDir, const QStringList& steps,
                           QString* output);

} // namespace updatesteps
