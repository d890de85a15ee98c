#pragma once
// The running copy's side of the command line: requests that came over the single-instance
// channel are handed to the page (which owns modes and profiles) with the event
// "externalChange" {type: "commandLine", id, op, …}; the page answers each with the bridge
// command "externalAnswer" {id, answer}, and the answer goes back to the waiting command line.
// Requests that come before the page said it is ready wait for it. A mode held for a command
// ends when its command line says so or its connection ends.

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QLocalSocket;
class QTimer;

class CommandLineService : public QObject {
    Q_OBJECT
public:
    // How long the page may take for one request (the program may just have started).
    static constexpr int kPageTimeoutMs = 40000;

    using PageEvent = std::function<void(const QString& json)>;
    explicit CommandLineService(PageEvent toPage, QObject* parent = nullptr);
    ~CommandLineService() override;

    // The page's answer to request id ("ready" when the page can take requests).
    void pageAnswered(const QString& id, const QJsonObject& answer);

    // The channel's reply framing.
    static QByteArray frame(const QJsonObject& answer);

public slots:
    void request(QLocalSocket* socket, const QByteArray& json);

private:
    struct Pending {
        QPointer<QLocalSocket> socket;
        QTimer* timer = nullptr;
    };
    void toPage(const QString& id, QJsonObject request);
    void reply(QLocalSocket* socket, const QJsonObject& answer);
    void releaseHoldsOf(QLocalSocket* socket);

    PageEvent toPage_;
    bool pageReady_ = false;
    QList<QJsonObject> waiting_; // events for a page that is not ready yet
    QHash<QString, Pending> pending_;
    QHash<QString, QLocalSocket*> holds_; // hold id -> the command line holding it
    int nextId_ = 1;
};
