/*
 * Starts an Xvfb server with the given extra arguments and reads the display number it reports on
 * standard output, giving ":N", or an empty name when start-up fails. The destructor stops the
 * server, killing it if it has not ended within ten seconds.
 */
#include "xserverprocess.h"

namespace {
constexpr int kStartTimeoutMs = 10000;
}

XServerProcess::XServerProcess(const QStringList& extraArguments)
{
    // With -displayfd the server writes its display number once it is ready for clients.
    const QStringList arguments = QStringList{"-displayfd", "1", "-nolisten", "tcp", "-screen",
                                              "0", "320x240x24"}
                                  + extraArguments;
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.start(QStringLiteral("Xvfb"), arguments);
    if (!server.waitForStarted(kStartTimeoutMs))
        return;
    QByteArray output;
    // Reads until a whole line has arrived or ten seconds pass with no new output. For example
    // "5\n" becomes ":5", while no output or text that is not a number leaves the name empty.
    while (!output.contains('\n') && server.waitForReadyRead(kStartTimeoutMs))
        output += server.readAllStandardOutput();
    bool isNumber = false;
    const int number = output.trimmed().toInt(&isNumber);
    if (isNumber)
        display = QStringLiteral(":%1").arg(number);
}

XServerProcess::~XServerProcess()
{
    if (server.state() == QProcess::NotRunning)
        return;
    server.terminate();
    if (!server.waitForFinished(kStartTimeoutMs))
        server.kill();
    server.waitForFinished();
}

QString XServerProcess::displayName() const
{
    return display;
}
