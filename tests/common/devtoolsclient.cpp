/*
 * A client for the Chrome DevTools protocol on a local remote-debugging port. connectToPage polls
 * the port's /json target list for a page whose URL ends in the suffix and opens its WebSocket.
 * call sends a numbered command and spins the event loop until onMessage has stored the reply with
 * that id. evaluate, waitFor, click, clickAt, insertText and focus are built on call. Failures
 * return false, Undefined or an object holding "error", and most also leave a message in error.
 */
#include "devtoolsclient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

namespace {

QString quoted(const QString& text)
{
    // Serialises a one-element JSON array and strips the brackets, leaving the text as a quoted
    // and escaped JSON string that is also a valid JavaScript literal: a"b becomes "a\"b".
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

QJsonArray targets(int port)
{
    QNetworkAccessManager network;
    // A blocking GET of /json whose local loop ends when the reply finishes or after 2 s. On
    // timeout or unparsable JSON the array is empty.
    QNetworkReply* reply =
        network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/json").arg(port))));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonArray list = QJsonDocument::fromJson(reply->readAll()).array();
    reply->deleteLater();
    return list;
}

} // namespace

int DevToolsClient::freePort()
{
    QTcpServer server;
    // Port 0 lets the system choose a free local port, whose number is returned when the server is
    // destroyed.
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

bool DevToolsClient::connectToPage(int port, const QString& urlSuffix, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QString address;
    // The target list is polled every 100 ms until a page matches or the deadline passes; when
    // several match, the last one listed wins.
    while (address.isEmpty() && !deadline.hasExpired()) {
        for (const QJsonValue& target : targets(port)) {
            const QJsonObject object = target.toObject();
            if (object.value("type").toString() == QLatin1String("page")
                && object.value("url").toString().endsWith(urlSuffix))
                address = object.value("webSocketDebuggerUrl").toString();
        }
        if (address.isEmpty())
            QThread::msleep(100);
    }
    if (address.isEmpty()) {
        error = QStringLiteral("no page ending in %1 on port %2").arg(urlSuffix).arg(port);
        return false;
    }
    // UniqueConnection keeps repeated connectToPage calls from delivering each message more than
    // once.
    connect(&socket, &QWebSocket::textMessageReceived, this, &DevToolsClient::onMessage,
            Qt::UniqueConnection);
    QEventLoop loop;
    connect(&socket, &QWebSocket::connected, &loop, &QEventLoop::quit);
    // Waits for connected using what is left of the same deadline, at least 1 ms. The result is
    // read from the socket state, so a timeout returns false.
    QTimer::singleShot(qMax<qint64>(1, deadline.remainingTime()), &loop, &QEventLoop::quit);
    socket.open(QUrl(address));
    loop.exec();
    return isConnected();
}

bool DevToolsClient::isConnected() const
{
    return socket.state() == QAbstractSocket::ConnectedState;
}

void DevToolsClient::disconnectFromPage()
{
    socket.close();
}

void DevToolsClient::onMessage(const QString& message)
{
    const QJsonObject object = QJsonDocument::fromJson(message.toUtf8()).object();
    // Only replies carry an id; event notifications have none and are dropped.
    if (object.contains("id"))
        replies.insert(object.value("id").toInt(), object);
}

QJsonObject DevToolsClient::call(const QString& method, const QJsonObject& params, int timeoutMs)
{
    if (!isConnected())
        return {{"error", QStringLiteral("not connected")}};
    // Ids increase per client, so each reply is matched to its own request even when replies
    // arrive out of order.
    const int id = nextId++;
    socket.sendTextMessage(QString::fromUtf8(QJsonDocument(QJsonObject{
        {"id", id}, {"method", method}, {"params", params}}).toJson(QJsonDocument::Compact)));
    QDeadlineTimer deadline(timeoutMs);
    // Handling events in slices of at most 20 ms lets textMessageReceived run; the loop also stops
    // early if the socket drops.
    while (!replies.contains(id) && !deadline.hasExpired() && isConnected())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!replies.contains(id))
        return {{"error", QStringLiteral("%1: no reply").arg(method)}};
    const QJsonObject reply = replies.take(id);
    // Protocol errors are flattened to {"error": message}, the shape callers test with
    // contains("error").
    if (reply.contains("error"))
        return {{"error", reply.value("error").toObject().value("message").toString()}};
    return reply.value("result").toObject();
}

QJsonValue DevToolsClient::evaluate(const QString& expression, int timeoutMs)
{
    // returnByValue makes the result a plain JSON value, and awaitPromise waits for a returned
    // promise to settle.
    const QJsonObject result = call(QStringLiteral("Runtime.evaluate"),
                                    {{"expression", expression}, {"returnByValue", true},
                                     {"awaitPromise", true}},
                                    timeoutMs);
    if (result.contains("error")) {
        error = result.value("error").toString();
        return QJsonValue(QJsonValue::Undefined);
    }
    if (result.contains("exceptionDetails")) {
        const QJsonObject details = result.value("exceptionDetails").toObject();
        // Uses the exception's description, falling back to the details' text when there is none.
        error = details.value("exception").toObject().value("description").toString(
            details.value("text").toString());
        return QJsonValue(QJsonValue::Undefined);
    }
    const QJsonObject value = result.value("result").toObject();
    // A result without a value, such as undefined, comes back as Null rather than Undefined, which
    // is kept for failures.
    return value.contains("value") ? value.value("value") : QJsonValue(QJsonValue::Null);
}

bool DevToolsClient::waitFor(const QString& expression, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Wrapping in !!( ) makes any result a boolean, so Undefined from a failed evaluation counts
    // as false. The do-while runs at least once even with a zero timeout.
    const QString truthy = QStringLiteral("!!(%1)").arg(expression);
    do {
        if (evaluate(truthy).toBool())
            return true;
        QThread::msleep(50);
        QCoreApplication::processEvents();
    } while (!deadline.hasExpired());
    error = QStringLiteral("still false after %1 ms: %2").arg(timeoutMs).arg(expression);
    return false;
}

bool DevToolsClient::click(const QString& selector)
{
    // The script scrolls the element to the middle of the viewport and returns its centre in
    // viewport coordinates, or null when the selector matches nothing.
    const QJsonValue centre = evaluate(QStringLiteral(
        "(() => { const e = document.querySelector(%1); if (!e) return null;"
        " e.scrollIntoView({block: 'center', inline: 'center'});"
        " const r = e.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                                           .arg(quoted(selector)));
    if (!centre.isArray()) {
        error = QStringLiteral("no element %1").arg(selector);
        return false;
    }
    return clickAt(QPointF(centre.toArray().at(0).toDouble(), centre.toArray().at(1).toDouble()));
}

bool DevToolsClient::clickAt(const QPointF& point, int clickCount)
{
    // A mouse move to the point comes first, then a left press and release there. buttons is 1
    // while pressed and 0 on release, and clickCount is sent with both.
    const QJsonObject at{{"x", point.x()}, {"y", point.y()}};
    QJsonObject move = at;
    move.insert("type", "mouseMoved");
    if (call("Input.dispatchMouseEvent", move).contains("error"))
        return false;
    for (const char* type : {"mousePressed", "mouseReleased"}) {
        QJsonObject event = at;
        event.insert("type", type);
        event.insert("button", "left");
        event.insert("buttons", QString(type) == "mousePressed" ? 1 : 0);
        event.insert("clickCount", clickCount);
        const QJsonObject result = call("Input.dispatchMouseEvent", event);
        if (result.contains("error")) {
            error = result.value("error").toString();
            return false;
        }
    }
    return true;
}

bool DevToolsClient::insertText(const QString& text)
{
    const QJsonObject result = call("Input.insertText", {{"text", text}});
    // error is cleared to an empty string when the insert succeeds.
    error = result.value("error").toString();
    return !result.contains("error");
}

bool DevToolsClient::focus(const QString& selector)
{
    // True only when the element exists and has become document.activeElement after focus().
    return evaluate(QStringLiteral("(() => { const e = document.querySelector(%1); if (!e) return false;"
                                   " e.focus(); return document.activeElement === e; })()")
                        .arg(quoted(selector)))
        .toBool();
}
