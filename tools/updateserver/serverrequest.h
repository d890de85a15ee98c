#pragma once
#include <QByteArray>
#include <QMap>

// One HTTP request as the development server reads it off a connection.
class ServerRequest
{
public:
    enum class State { Incomplete, Complete, Malformed };

    // Takes bytes from the front of buffer as far as they complete the request.
    State feed(QByteArray& buffer);

    QByteArray method;
    QByteArray target;                  // as sent: path and query, or the whole URL
    QMap<QByteArray, QByteArray> headers;  // names lower-cased
    QByteArray body;

    QByteArray path() const;  // target without its query (and without scheme and host)

private:
    bool parseHead(const QByteArray& head);

    bool headDone = false;
    qint64 bodyLength = 0;
};
