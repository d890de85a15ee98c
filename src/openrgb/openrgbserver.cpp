/*
 * Runs the OpenRGB server. It accepts TCP connections from the loopback address, gives each one an
 * OpenRgbSession, and keeps sessions_ as the list of live clients that clientCount, clientNames
 * and notifyDeviceListUpdated use. A session leaves the list when it emits finished, and stop()
 * deletes all remaining sessions; the destructor also calls stop().
 */
#include "openrgb/openrgbserver.h"

#include "openrgb/openrgbsession.h"
#include "log/cef_log.h"

#include <QTcpSocket>

OpenRgbServer::OpenRgbServer(LightingTarget& target, QObject* parent)
    : QObject(parent), target_(target)
{
    // The queue of connections not yet taken is capped at the client limit as well.
    server_.setMaxPendingConnections(kMaxClients);
    connect(&server_, &QTcpServer::newConnection, this, &OpenRgbServer::acceptClients);
}

OpenRgbServer::~OpenRgbServer()
{
    stop();
}

bool OpenRgbServer::start(quint16 port)
{
    // Restarting drops every current client before listening again.
    if (server_.isListening())
        stop();
    if (!server_.listen(QHostAddress::LocalHost, port)) {
        CEF_LOG_INFO(QStringLiteral("OpenRGB server cannot listen on 127.0.0.1:%1: %2")
                         .arg(port)
                         .arg(server_.errorString()));
        return false;
    }
    CEF_LOG_INFO(QStringLiteral("OpenRGB server listening on 127.0.0.1:%1").arg(server_.serverPort()));
    return true;
}

void OpenRgbServer::stop()
{
    server_.close();
    // The list is copied and cleared before the sessions are deleted. disconnect(this) cuts each
    // session's finished connection first, so its handler cannot remove or deleteLater a session
    // that is being deleted here.
    const QList<OpenRgbSession*> sessions = sessions_;
    sessions_.clear();
    for (OpenRgbSession* session : sessions) {
        session->disconnect(this);
        delete session;
    }
    if (!sessions.isEmpty())
        emit clientCountChanged(0);
}

QStringList OpenRgbServer::clientNames() const
{
    QStringList names;
    for (const OpenRgbSession* session : sessions_)
        names.append(session->clientName());
    return names;
}

void OpenRgbServer::acceptClients()
{
    // Takes every queued connection in one call. A refused socket is aborted and released later,
    // and the loop goes on with the next connection.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // Bound to the loopback address, so only this machine's programs reach it; the check
        // keeps that true whatever address the server ends up on.
        if (!socket->peerAddress().isLoopback() || sessions_.size() >= kMaxClients) {
            CEF_LOG_INFO(QStringLiteral("OpenRGB connection from %1 refused (%2 clients)")
                             .arg(socket->peerAddress().toString())
                             .arg(sessions_.size()));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* session = new OpenRgbSession(socket, target_, this);
        sessions_.append(session);
        // deleteLater is used rather than delete, because finished is emitted from inside the
        // session's own methods.
        connect(session, &OpenRgbSession::finished, this, [this, session] {
            sessions_.removeOne(session);
            session->deleteLater();
            emit clientCountChanged(sessions_.size());
        });
        emit clientCountChanged(sessions_.size());
    }
}

void OpenRgbServer::notifyDeviceListUpdated()
{
    for (OpenRgbSession* session : sessions_)
        session->sendDeviceListUpdated();
}
