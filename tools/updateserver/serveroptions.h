#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// What the development update server serves and which faults it plays.
struct ServerOptions {
    quint16 port = 0;           // 0: any free port (printed at start)
    QString upgradeAnswerFile;  // JSON answered at /api/system/upgrade (read per request)
    int upgradeStatus = 200;    // the status of that answer
    QString packagesFolder;     // files served at /pkg/<name>
    bool ignoreRange = false;   // answer every package request 200 with the whole file
    int failStatus = 0;         // answer every package request with this status
    qint64 dropAfter = -1;      // close the connection after this many body bytes
    qint64 stallAfter = -1;     // stop sending, the connection held open, after these bytes
    QString latestVersion;      // a check naming this version is answered "up to date"
    bool omitLength = false;    // send package bodies without Content-Length
    int pauseMs = 0;            // pause after every 64 KiB of a package body
    QByteArray proxyCredentials;  // "user:password" a proxied request must carry (Basic)

    // Parses the command line; false with *error set on a bad switch.
    static bool parse(const QStringList& arguments, ServerOptions* options, QString* error);
};
