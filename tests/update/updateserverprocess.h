#pragma once
// Runs the development update server for one test and reads what it reports.
#include <QByteArray>
#include <QProcess>
#include <QStringList>

class UpdateServerProcess
{
public:
    explicit UpdateServerProcess(const QStringList& arguments = QStringList());
    ~UpdateServerProcess();

    // Starts the server on a free loopback port; false when it does not come up.
    bool start();
    quint16 port() const { return serverPort; }
    QString url(const QString& path) const;
    // The "request ..." lines the server printed so far.
    QStringList requests();

private:
    QStringList arguments;
    QProcess process;
    QByteArray output;
    quint16 serverPort = 0;
};
