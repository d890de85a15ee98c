/*
 * Runs one command-line request against the running copy over a local socket. run parses the
 * arguments and answers help and invalid lines itself, with exit codes 0 and 2. Otherwise
 * connectOrStart reaches the user's server, starting a hidden copy when none listens, and ask
 * sends one framed request and waits for its framed answer in buffer_. For a held mode,
 * holdWhileRunning runs the child command between the hold request and its release on the same
 * connection.
 */
#include "shell/commandlineclient.h"

#include "shell/singleinstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonDocument>
#include <QProcess>
#include <QThread>

#include <cstdio>

namespace {

void printLine(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    // Flushed at once so the line keeps its place among output from a child command that shares
    // the stream.
    std::fflush(stream);
}

int refused(const QJsonObject& answer)
{
    printLine(stderr, QStringLiteral("velk: %1").arg(answer.value(QStringLiteral("error")).toString()));
    return 1;
}

} // namespace

QByteArray CommandLineClient::frame(const QString& json)
{
    // Base64 never contains ';', so the semicolon ends the frame unambiguously.
    return "CMD:cli:" + json.toUtf8().toBase64() + ";";
}

std::optional<QJsonObject> CommandLineClient::takeAnswer(QByteArray& buffer)
{
    const int start = buffer.indexOf("OUT:");
    // Needs both the marker and a ';' after it; until then the buffer is left as it is for more
    // data.
    const int end = start < 0 ? -1 : buffer.indexOf(';', start);
    if (end < 0)
        return std::nullopt;
    const QByteArray payload = QByteArray::fromBase64(buffer.mid(start + 4, end - start - 4));
    // Removes everything through the ';', bytes before OUT: included. A payload that is not a JSON
    // object yields an empty object, whose missing "ok" reads as false.
    buffer.remove(0, end + 1);
    return QJsonDocument::fromJson(payload).object();
}

int CommandLineClient::run(const QStringList& arguments)
{
    const CommandLine line = CommandLine::parse(arguments);
    if (line.kind == CommandLine::Help) {
        std::fputs(CommandLine::helpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (line.kind == CommandLine::Invalid) {
        printLine(stderr, QStringLiteral("velk: %1").arg(line.error));
        return 2;
    }
    CommandLineClient client(SingleInstance::userServerPath());
    if (!client.connectOrStart()) {
        printLine(stderr, QStringLiteral("velk: the program did not start"));
        return 1;
    }
    if (line.kind == CommandLine::HoldMode)
        return client.holdWhileRunning(line);
    const std::optional<QJsonObject> answer = client.ask(line.requestJson(QDir::currentPath()));
    if (!answer) {
        printLine(stderr, QStringLiteral("velk: the program did not answer"));
        return 1;
    }
    if (!answer->value(QStringLiteral("ok")).toBool())
        return refused(*answer);
    // Only --status prints on success; the other requests report through the exit code alone.
    if (line.kind == CommandLine::Status)
        printLine(stdout, QString::fromUtf8(QJsonDocument(answer->value(QStringLiteral("status")).toObject())
                                                 .toJson(QJsonDocument::Indented)).trimmed());
    return 0;
}

bool CommandLineClient::connectOrStart()
{
    socket_.connectToServer(serverName_);
    if (socket_.waitForConnected(2000))
        return true;
    // Hidden, as at logon: the request needs the program, not its window. Its output goes
    // nowhere: holding this process's output open would keep `$(velk --status)` waiting.
    QProcess program;
    program.setProgram(QCoreApplication::applicationFilePath());
    program.setArguments({QStringLiteral("-autostart")});
    program.setStandardInputFile(QProcess::nullDevice());
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setStandardErrorFile(QProcess::nullDevice());
    if (!program.startDetached())
        return false;
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (!deadline.hasExpired()) {
        QThread::msleep(200);
        // abort resets the socket after the failed try; each round costs about 200 ms plus up to 1
        // s, until kStartTimeoutMs.
        socket_.abort();
        socket_.connectToServer(serverName_);
        if (socket_.waitForConnected(1000))
            return true;
    }
    return false;
}

std::optional<QJsonObject> CommandLineClient::ask(const QString& json)
{
    socket_.write(frame(json));
    if (!socket_.waitForBytesWritten(5000))
        return std::nullopt;
    const QDeadlineTimer deadline(kAnswerTimeoutMs);
    while (!deadline.hasExpired()) {
        // Checked before waiting, since an earlier read may already hold this answer.
        if (std::optional<QJsonObject> answer = takeAnswer(buffer_))
            return answer;
        if (socket_.state() != QLocalSocket::ConnectedState)
            return std::nullopt;
        // At most a second per wait, so a closed connection is noticed within a second, not at the
        // deadline.
        if (socket_.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000))))
            buffer_.append(socket_.readAll());
    }
    return std::nullopt;
}

int CommandLineClient::holdWhileRunning(const CommandLine& line)
{
    const std::optional<QJsonObject> held = ask(line.requestJson(QDir::currentPath()));
    // The command runs whatever the program said: a game is not kept from starting because
    // its lighting could not be switched.
    if (!held)
        printLine(stderr, QStringLiteral("velk: the program did not answer; running the command anyway"));
    else if (!held->value(QStringLiteral("ok")).toBool())
        refused(*held);

    QProcess command;
    // The command uses this process's own streams, so a launcher sees its output and input
    // directly.
    command.setProcessChannelMode(QProcess::ForwardedChannels);
    command.setInputChannelMode(QProcess::ForwardedInputChannel);
    command.start(line.command.first(), line.command.mid(1));
    int exitCode = 127;
    // No timeout on start or finish, since the command may run for hours; 127 stays only when it
    // could not start.
    if (!command.waitForStarted(-1)) {
        printLine(stderr, QStringLiteral("velk: cannot run %1: %2").arg(line.command.first(), command.errorString()));
    } else {
        command.waitForFinished(-1);
        // Killed: the shell's convention, 128 + the signal (Qt reports the signal as the code).
        exitCode = command.exitStatus() == QProcess::CrashExit ? 128 + command.exitCode()
                                                               : command.exitCode();
    }
    // Released only when the hold was granted; the release's answer is not checked, since the exit
    // code is the command's either way.
    if (held && held->value(QStringLiteral("ok")).toBool()) {
        const QJsonObject release{{QStringLiteral("op"), QStringLiteral("release")},
                                  {QStringLiteral("hold"), held->value(QStringLiteral("hold"))}};
        ask(QString::fromUtf8(QJsonDocument(release).toJson(QJsonDocument::Compact)));
    }
    return exitCode;
}
