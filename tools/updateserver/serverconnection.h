/*
 * Declares the per-connection state. It holds the request being parsed with its unread bytes and a
 * flag that stops a second answer. For a package body it keeps the open file, the bytes still due
 * and sent, and a pause flag that holds sendMore until the timer clears it.
 */
#pragma once
// One client connection of the development update server: reads one request, answers it
// and closes the connection.
#include "serveroptions.h"
#include "serverrequest.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QObject>
#include <QPair>

class QTcpSocket;

class ServerConnection : public QObject
{
    Q_OBJECT
public:
    ServerConnection(QTcpSocket* socket, const ServerOptions& options, QObject* parent);

private slots:
    void readRequest();
    void sendMore();

private:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    void answer();
    bool proxyCredentialsAccepted() const;
    void answerEcho();
    void answerUpgrade();
    void answerPackage();
    void sendFile(const QString& path);
    void pause();
    void sendHead(int status, const Headers& headers, qint64 length);
    void sendSmall(int status, const QByteArray& contentType, const QByteArray& body,
                   const Headers& extra = Headers());
    void logRequest() const;

    QTcpSocket* socket;
    // A reference to the server's options, not a copy of its own.
    const ServerOptions& options;
    QByteArray buffer;
    ServerRequest request;
    bool answered = false;
    QFile file;
    // Body bytes still to write; 0 for HEAD or once the file runs short.
    qint64 remaining = 0;
    // Counts the whole body so far; it is compared with the drop and stall thresholds.
    qint64 bodySent = 0;
    bool paused = false;
};
