#pragma once
// Development update server: answers the upgrade query from a JSON file and serves a folder
// of packages with byte ranges, on 127.0.0.1 only, with switchable faults for tests.
#include "serveroptions.h"

#include <QTcpServer>

class UpdateServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit UpdateServer(const ServerOptions& options, QObject* parent = nullptr);

    // Listens on 127.0.0.1 at the configured port; false when the port is taken.
    bool start();

private slots:
    void acceptConnections();

private:
    ServerOptions options;
};
