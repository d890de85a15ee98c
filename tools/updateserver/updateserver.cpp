#include "updateserver.h"

#include "serverconnection.h"

#include <QTcpSocket>

UpdateServer::UpdateServer(const ServerOptions& options, QObject* parent)
    : QTcpServer(parent), options(options)
{
    connect(this, &QTcpServer::newConnection, this, &UpdateServer::acceptConnections);
}

bool UpdateServer::start()
{
    return listen(QHostAddress::LocalHost, options.port);
}

void UpdateServer::acceptConnections()
{
    // Drains every pending socket per signal, since one newConnection may cover several.
    while (QTcpSocket* socket = nextPendingConnection())
        new ServerConnection(socket, options, this);
}
