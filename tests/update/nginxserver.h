#pragma once
// Debian's nginx on loopback with a configuration of its own, in a temporary folder: files
// below packagesFolder() are served at /pkg/, and a test may add locations of its own (a
// redirect loop, a fixed status).
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class NginxServer
{
public:
    explicit NginxServer(const QString& extraLocations = QString());
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    // Starts nginx and waits until it accepts connections; false with *error set otherwise.
    bool start(QString* error);
    QString packagesFolder() const { return work.filePath("packages"); }
    QString url(const QString& path) const;
    QString accessLog() const;

private:
    QString extraLocations;
    QTemporaryDir work;
    QProcess nginx;
    quint16 port = 0;
};
