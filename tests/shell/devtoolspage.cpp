/*
 * Drives one page over the remote debugging endpoint. findTarget fetches the port's /json target
 * list and picks the target whose file URL, once cleaned, equals the page path. connect keeps
 * polling findTarget until an address appears, then opens the single web socket. evaluate sends
 * Runtime.evaluate messages over that socket with ever larger ids and matches each answer by its
 * id. Every wait spins the event loop through QTest::qWaitFor or a local QEventLoop, so socket and
 * network signals keep arriving.
 */
#include "devtoolspage.h"

#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>
#include <QtTest>

// The path is cleaned once here, so it compares equal to each listed URL's cleaned local path; for
// example /tmp/a/./view//index.html matches /tmp/a/view/index.html.
DevToolsPage::DevToolsPage(int port, const QString& pagePath)
    : port_(port), pagePath_(QDir::cleanPath(pagePath))
{
}

QString DevToolsPage::findTarget()
{
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(
        QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/json").arg(port_))));
    // The local loop ends when the reply finishes or after two seconds, whichever comes first. On
    // timeout the body stays empty, no target matches, and connect's wait simply polls again.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->isFinished() ? reply->readAll() : QByteArray();
    // Aborting cuts off a reply still running at the timeout, and deleteLater leaves its deletion
    // to the event loop.
    reply->abort();
    reply->deleteLater();
    // A body that is not a JSON array gives an empty array, so the result is an empty address.
    for (const QJsonValue& target : QJsonDocument::fromJson(body).array()) {
        const QJsonObject object = target.toObject();
        const QUrl url(object.value(QStringLiteral("url")).toString());
        // Only file URLs can match, and the first matching target wins.
        if (url.isLocalFile() && QDir::cleanPath(url.toLocalFile()) == pagePath_)
            return object.value(QStringLiteral("webSocketDebuggerUrl")).toString();
    }
    return QString();
}

bool DevToolsPage::connect(int timeoutMs)
{
    QString address;
    // The lambda assigns while it tests, so after a successful wait address holds the non-empty
    // result.
    if (!QTest::qWaitFor([&] { return !(address = findTarget()).isEmpty(); }, timeoutMs))
        return false;
    // open only starts the handshake; the wait below is what makes connect report success only
    // once the socket is connected.
    socket_.open(QUrl(address));
    return QTest::qWaitFor([&] { return socket_.state() == QAbstractSocket::ConnectedState; },
                           timeoutMs);
}

QJsonValue DevToolsPage::evaluate(const QString& script, int timeoutMs)
{
    // Ids start at 1 and grow with each call, so a late answer to an earlier request that timed
    // out is never taken for this one.
    const int id = ++nextId_;
    QJsonValue result(QJsonValue::Undefined);
    bool answered = false;
    const QMetaObject::Connection connection = QObject::connect(
        &socket_, &QWebSocket::textMessageReceived, [&](const QString& text) {
            const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
            // Messages with another id are skipped, and so are events that carry no id, since
            // toInt gives 0 for them.
            if (message.value(QStringLiteral("id")).toInt() != id)
                return;
            answered = true;
            const QJsonObject value = message.value(QStringLiteral("result")).toObject();
            // When the script throws, the answer carries exceptionDetails; answered is set but
            // result stays undefined.
            if (!value.contains(QStringLiteral("exceptionDetails")))
                result = value.value(QStringLiteral("result")).toObject().value(QStringLiteral("value"));
        });
    const QJsonObject request{
        {QStringLiteral("id"), id},
        {QStringLiteral("method"), QStringLiteral("Runtime.evaluate")},
        {QStringLiteral("params"),
         QJsonObject{{QStringLiteral("expression"), script},
                     {QStringLiteral("returnByValue"), true}}}};
    socket_.sendTextMessage(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
    QTest::qWaitFor([&] { return answered; }, timeoutMs);
    // The handler captures locals by reference, so it must be disconnected before they go out of
    // scope.
    QObject::disconnect(connection);
    return result;
}
