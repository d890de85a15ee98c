/*
 * Reads one HTTP/1.1 request incrementally. feed waits for the blank line that ends the head,
 * parses it with parseHead, then moves exactly Content-Length bytes of body out of the caller's
 * buffer. Calls must keep passing the same growing buffer, since consumed bytes are removed from
 * it.
 */
#include "serverrequest.h"

#include <QList>

namespace {

constexpr int maximumHeadSize = 64 * 1024;

} // namespace

ServerRequest::State ServerRequest::feed(QByteArray& buffer)
{
    if (!headDone) {
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return buffer.size() > maximumHeadSize ? State::Malformed : State::Incomplete;
        if (!parseHead(buffer.left(end)))
            return State::Malformed;
        // Removes the head and its CRLFCRLF; any body bytes already received remain for the step
        // below.
        buffer.remove(0, end + 4);
        headDone = true;
    }
    const qint64 wanted = bodyLength - body.size();
    // Takes no more than the body still wants, so bytes past the body stay in the buffer.
    const int taken = int(qMin<qint64>(wanted, buffer.size()));
    body += buffer.left(taken);
    buffer.remove(0, taken);
    // A request without Content-Length has bodyLength 0 and completes at once.
    return body.size() == bodyLength ? State::Complete : State::Incomplete;
}

bool ServerRequest::parseHead(const QByteArray& head)
{
    const QList<QByteArray> lines = head.split('\n');
    // Splitting on '\n' then trimming drops the '\r'. The request line needs exactly three
    // single-space-separated parts.
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1."))
        return false;
    method = requestLine.at(0);
    target = requestLine.at(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        if (colon <= 0)
            return false;
        // A repeated header name keeps only its last value.
        headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                       lines.at(i).mid(colon + 1).trimmed());
    }
    bool lengthOk = true;
    bodyLength = headers.value("content-length", "0").toLongLong(&lengthOk);
    // Any Transfer-Encoding header makes the request malformed.
    return lengthOk && bodyLength >= 0 && !headers.contains("transfer-encoding");
}

// A request through a proxy names the whole URL ("http://host:port/path"); the server answers
// it as if it were the host, as every HTTP/1.1 server must accept that form.
QByteArray ServerRequest::path() const
{
    QByteArray local = target;
    const int scheme = local.indexOf("://");
    if (scheme > 0 && !local.startsWith('/')) {
        const int pathStart = local.indexOf('/', scheme + 3);
        local = pathStart < 0 ? QByteArray("/") : local.mid(pathStart);
    }
    const int query = local.indexOf('?');
    return query < 0 ? local : local.left(query);
}
