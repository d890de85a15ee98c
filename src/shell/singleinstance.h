#pragma once
// One running copy per user: every copy first connects to the running instance's local
// server; the one nobody answers becomes the running instance and serves later copies, each of
// which asks it to show its window and then ends. The server name carries the user, so copies
// of different users never meet.

#include <QByteArray>
#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QPair>

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The name every user's server name is made from.
    static const char* const kServerName;

    // An empty serverName means this user's name made from kServerName.
    explicit SingleInstance(QObject* parent = nullptr, const QString& serverName = QString());
    ~SingleInstance() override;

    // What a later copy asks the running one: "show" (the default), or "togglePopup" (open or
    // close the pop-up window, the target of a desktop shortcut running "velk --toggle-popup").
    void setRequest(const QByteArray& command) { request_ = command; }
    QByteArray request() const { return request_; }

    // Starts the check; it ends in becameRunningInstance() or quitRequested().
    void start();
    QString serverName() const { return serverName_; }
    bool connectedAsClient() const { return connectedAsClient_; }
    int clientCount() const { return clients.size(); }

    // Replies to the complete command segments of buffer, calls onShow for each "show" (and
    // onTogglePopup for each "togglePopup"), and leaves the unfinished rest in buffer. A command
    // line's request ("cli:" and its Base64 JSON) goes to onCommandLine decoded and gets its
    // answer later, not "RES:".
    static QList<QByteArray> takeCommands(
        QByteArray& buffer, const std::function<void()>& onShow,
        const std::function<void()>& onTogglePopup = {},
        const std::function<void(const QByteArray& json)>& onCommandLine = {});
    // The running instance's process id from a reply buffer; 0 when none can be read.
    static quint64 replyProcessId(const QString& replyBuffer);
    // This user's server name.
    static QString userServerName();
    // userServerName() in the user's runtime folder: where the running copy listens.
    static QString userServerPath();
    // The lock a copy holds while it replaces a socket file left behind by a crashed copy.
    static QString lockFilePath(const QString& serverName);

signals:
    void becameRunningInstance();
    void showRequested();
    void togglePopupRequested();
    // A command line's request came from socket; the answer is written to that socket.
    void commandLineRequested(QLocalSocket* socket, const QByteArray& json);
    void quitRequested();
    // The second copy read the running instance's process id.
    void runningInstanceFound(quint64 processId);

private slots:
    void socketConnected();
    void socketDisconnected();
    void socketError(QLocalSocket::LocalSocketError e);
    void socketReading();
    void newInstanceConnected();
    void readClients();
    void removeClients();

private:
    bool listen();
    bool replaceStaleSocket();
    bool anotherInstanceAnswers();

    QString serverName_;
    QLocalSocket instanceSocket;
    QString replyBuffer;
    QLocalServer instanceServer;
    QList<QPair<QLocalSocket*, QByteArray>> clients;
    bool connectedAsClient_ = false;
    QByteArray request_ = "show";
};
