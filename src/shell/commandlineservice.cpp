/*
 * Passes command-line requests from single-instance connections to the page and sends the page's
 * answer back on the same socket. Each request that waits for an answer gets a numeric id and a
 * timeout timer in pending_, which pageAnswered matches by id. Until the page says "ready", its
 * messages wait in waiting_. Held modes are kept in holds_ by id and socket, and end on request or
 * when their socket goes away.
 */
#include "shell/commandlineservice.h"

#include "log/cef_log.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QTimer>

namespace {
QJsonObject failure(const QString& error)
{
    return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}};
}
} // namespace

CommandLineService::CommandLineService(PageEvent toPage, QObject* parent)
    : QObject(parent), toPage_(std::move(toPage))
{
}

CommandLineService::~CommandLineService() = default;

QByteArray CommandLineService::frame(const QJsonObject& answer)
{
    return "OUT:" + QJsonDocument(answer).toJson(QJsonDocument::Compact).toBase64() + ";";
}

void CommandLineService::request(QLocalSocket* socket, const QByteArray& json)
{
    // Malformed JSON gives an empty object, whose empty op is refused like any unknown one.
    QJsonObject request = QJsonDocument::fromJson(json).object();
    const QString op = request.value(QStringLiteral("op")).toString();
    static const QStringList ops = {"mode", "hold", "release", "status", "export", "import"};
    if (!ops.contains(op))
        return reply(socket, failure(QStringLiteral("this program does not know that request")));
    CEF_LOG_INFO(QStringLiteral("command line: %1").arg(op));
    if (op == QLatin1String("release")) {
        const QString hold = request.value(QStringLiteral("hold")).toString();
        // Only the connection that took a hold may release it; the page gets the release without
        // an id, and the reply does not wait for it.
        if (holds_.value(hold) != socket)
            return reply(socket, failure(QStringLiteral("no such hold")));
        holds_.remove(hold);
        toPage(QString(), request);
        return reply(socket, {{QStringLiteral("ok"), true}});
    }
    const QString id = QString::number(nextId_++);
    QTimer* timer = new QTimer(this);
    timer->setSingleShot(true);
    // The timeout goes through pageAnswered, which removes the pending entry, so a late page
    // answer finds nothing and is dropped.
    connect(timer, &QTimer::timeout, this, [this, id] {
        pageAnswered(id, failure(QStringLiteral("the program's page did not answer")));
    });
    timer->start(kPageTimeoutMs);
    pending_.insert(id, {socket, timer});
    if (op == QLatin1String("hold")) {
        holds_.insert(id, socket);
        // The page gets the hold id, so the later release names the same hold.
        request.insert(QStringLiteral("hold"), id);
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { releaseHoldsOf(socket); },
                Qt::UniqueConnection);
        connect(socket, &QObject::destroyed, this, [this, socket] { releaseHoldsOf(socket); });
    }
    toPage(id, request);
}

void CommandLineService::toPage(const QString& id, QJsonObject request)
{
    request.insert(QStringLiteral("type"), QStringLiteral("commandLine"));
    // Queued requests already carry their id, so the flush below passes none.
    if (!id.isEmpty())
        request.insert(QStringLiteral("id"), id);
    if (!pageReady_) {
        waiting_.append(request);
        return;
    }
    if (toPage_)
        toPage_(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
}

void CommandLineService::pageAnswered(const QString& id, const QJsonObject& answer)
{
    if (id == QLatin1String("ready")) {
        pageReady_ = true;
        // Copied and cleared before the flush; pageReady_ is already set, so each request goes
        // straight to the page.
        const QList<QJsonObject> waiting = waiting_;
        waiting_.clear();
        for (const QJsonObject& request : waiting)
            toPage(QString(), request);
        return;
    }
    const Pending pending = pending_.take(id);
    if (!pending.timer)
        return;
    pending.timer->deleteLater();
    QJsonObject sent = answer;
    if (sent.contains(QStringLiteral("status"))) {
        // Which process answered: scripts that started it hidden can tell it to end.
        QJsonObject status = sent.value(QStringLiteral("status")).toObject();
        status.insert(QStringLiteral("pid"), qint64(QCoreApplication::applicationPid()));
        sent.insert(QStringLiteral("status"), status);
    }
    if (holds_.contains(id)) {
        // A granted hold returns its id for the client's release; a refused one is forgotten, so
        // its socket closing sends no release.
        if (answer.value(QStringLiteral("ok")).toBool())
            sent.insert(QStringLiteral("hold"), id);
        else
            holds_.remove(id);
    }
    if (pending.socket)
        reply(pending.socket, sent);
}

void CommandLineService::reply(QLocalSocket* socket, const QJsonObject& answer)
{
    if (socket && socket->state() == QLocalSocket::ConnectedState)
        socket->write(frame(answer));
}

void CommandLineService::releaseHoldsOf(QLocalSocket* socket)
{
    for (auto it = holds_.begin(); it != holds_.end();) {
        if (it.value() != socket) {
            ++it;
            continue;
        }
        // Releases every hold of the closed socket at the page, so a killed client still ends its
        // mode; the second of disconnected and destroyed finds none left.
        toPage(QString(), {{QStringLiteral("op"), QStringLiteral("release")},
                           {QStringLiteral("hold"), it.key()}});
        it = holds_.erase(it);
    }
}
