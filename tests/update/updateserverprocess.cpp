/*
 * Starts the development update server as a child process on a port the system picks, learns that
 * port from the server's standard output, and later reads the same output to list the requests it
 * logged. All standard output goes into one buffer, output, which start and requests share, so
 * requests also sees lines printed during start-up. Until start has succeeded, serverPort is 0 and
 * url names port 0. The destructor stops a server that is still running.
 */
#include "updateserverprocess.h"

#include <QElapsedTimer>
#include <QRegularExpression>

UpdateServerProcess::UpdateServerProcess(const QStringList& arguments) : arguments(arguments)
{
}

UpdateServerProcess::~UpdateServerProcess()
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
}

bool UpdateServerProcess::start()
{
    // Separate channels keep standard error out of the buffer that is searched for the port line
    // and the request lines.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // "--port 0" comes before the caller's arguments and lets the server choose a free port.
    process.start(QStringLiteral(ZQA_UPDATESERVER), QStringList{"--port", "0"} + arguments);
    if (!process.waitForStarted(5000))
        return false;
    static const QRegularExpression portLine(QStringLiteral("listening on 127\\.0\\.0\\.1 port (\\d+)"));
    QElapsedTimer timer;
    timer.start();
    // Waits at most 10 seconds in all, in waits of one second each.
    while (timer.elapsed() < 10000) {
        // A slow start (a loaded machine) is waited for; a server that has ended is not.
        if (!process.waitForReadyRead(1000)) {
            if (process.state() == QProcess::NotRunning)
                return false;
            continue;
        }
        // New output is appended and the whole buffer is searched, so a port line that arrives
        // split across two reads still matches.
        output += process.readAllStandardOutput();
        const QRegularExpressionMatch match = portLine.match(QString::fromUtf8(output));
        if (match.hasMatch()) {
            serverPort = quint16(match.captured(1).toUInt());
            return true;
        }
    }
    // After 10 seconds without the port line start gives up; the server keeps running until the
    // destructor stops it.
    return false;
}

QString UpdateServerProcess::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort).arg(path);
}

QStringList UpdateServerProcess::requests()
{
    // The whole buffer is scanned on every call, so the list grows with each request; callers
    // compare its size before and after an action.
    output += process.readAllStandardOutput();
    QStringList lines;
    for (const QString& line : QString::fromUtf8(output).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("request ")))
            lines.append(line);
    }
    return lines;
}
