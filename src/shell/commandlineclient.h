#pragma once
// The command line's side of the single-instance channel: sends one request to the running
// copy (starting it hidden when none runs), prints its answer, and for `--mode N -- COMMAND`
// runs COMMAND while the running copy holds the mode. Messages: "CMD:cli:<Base64 JSON>;" out,
// "OUT:<Base64 JSON>;" back; the connection stays open while a mode is held, so the hold ends
// also when this process is killed.

#include "shell/commandline.h"

#include <QJsonObject>
#include <QLocalSocket>

#include <optional>

class CommandLineClient {
public:
    // How long the running copy may take to answer one request (it asks its page).
    static constexpr int kAnswerTimeoutMs = 45000;
    // How long a copy started for the request may take until it listens.
    static constexpr int kStartTimeoutMs = 30000;

    // Runs the whole request; the process's exit code. Needs a QCoreApplication.
    static int run(const QStringList& arguments);

    // The channel's framing.
    static QByteArray frame(const QString& json);
    // The first whole answer in buffer (taken out of it); nothing while none is complete.
    static std::optional<QJsonObject> takeAnswer(QByteArray& buffer);

private:
    explicit CommandLineClient(QString serverName) : serverName_(std::move(serverName)) {}
    bool connectOrStart();
    std::optional<QJsonObject> ask(const QString& json);
    int holdWhileRunning(const CommandLine& line);

    QString serverName_;
    QLocalSocket socket_;
    QByteArray buffer_;
};
