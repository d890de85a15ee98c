/*
 * Serves one socket. readRequest collects bytes until ServerRequest reports a complete or
 * malformed request, and answer picks a route by path. Each answer either writes a small body and
 * disconnects through sendSmall, or opens a package and streams it through sendFile and sendMore.
 * sendMore runs again on each bytesWritten and after each pause timer. It keeps the socket queue
 * bounded and applies the drop, stall, pause and length faults from the shared options. The object
 * deletes itself, with its socket, once the peer disconnects.
 */
#include "serverconnection.h"

#include "byterange.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <cstdio>

namespace {

constexpr qint64 chunkSize = 256 * 1024;
// Used when --pause-ms is set, matching the 64 KiB named in that switch's help.
constexpr qint64 pacedChunkSize = 64 * 1024;
// Writing stops while this much is queued; the next bytesWritten resumes it.
constexpr qint64 socketBacklog = 1024 * 1024;

// Any status without a listed phrase gets "Status", so an arbitrary --fail-status still forms a
// status line.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 302: return "Found";
    case 404: return "Not Found";
    case 407: return "Proxy Authentication Required";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace

ServerConnection::ServerConnection(QTcpSocket* socket, const ServerOptions& options,
                                   QObject* parent)
    : QObject(parent), socket(socket), options(options)
{
    // Reparented so the socket is destroyed with the connection that deleteLater removes on
    // disconnect.
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &ServerConnection::readRequest);
    connect(socket, &QTcpSocket::bytesWritten, this, &ServerConnection::sendMore);
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
}

void ServerConnection::readRequest()
{
    buffer += socket->readAll();
    // Only one request is answered per connection; bytes arriving later are read off the socket
    // but never parsed.
    if (answered)
        return;
    const ServerRequest::State state = request.feed(buffer);
    if (state == ServerRequest::State::Incomplete)
        return;
    // Set before answering, so a later readyRead cannot start a second answer.
    answered = true;
    if (state == ServerRequest::State::Malformed) {
        // A malformed request is answered without a log line.
        sendSmall(400, "text/plain", "bad request\n");
        return;
    }
    logRequest();
    answer();
}

void ServerConnection::logRequest() const
{
    std::printf("request %s %s range=%s\n", request.method.constData(), request.target.constData(),
                request.headers.value("range", "-").constData());
    std::fflush(stdout);
}

void ServerConnection::answer()
{
    // Checked before routing, so every path, echo included, is gated for proxied requests.
    if (!proxyCredentialsAccepted()) {
        sendSmall(407, "text/plain", "proxy credentials required\n",
                  {{"Proxy-Authenticate", "Basic realm=\"updates\""}});
        return;
    }
    const QByteArray path = request.path();
    if (path == "/api/echo")
        answerEcho();
    else if (path == "/api/system/upgrade")
        answerUpgrade();
    else if (path.startsWith("/pkg/"))
        answerPackage();
    else
        sendSmall(404, "text/plain", "not found\n");
}

// A request in absolute form comes through a proxy; when the server plays one that wants
// credentials, it must carry them.
bool ServerConnection::proxyCredentialsAccepted() const
{
    // Only absolute-form targets are checked. With --proxy-credentials u:p the header must be
    // exactly "Basic dTpw".
    if (options.proxyCredentials.isEmpty() || !request.target.startsWith("http"))
        return true;
    return request.headers.value("proxy-authorization")
           == "Basic " + options.proxyCredentials.toBase64();
}

// Tells the client what arrived, so that tests can check the request a client built.
void ServerConnection::answerEcho()
{
    QJsonObject headers;
    for (auto it = request.headers.constBegin(); it != request.headers.constEnd(); ++it)
        headers.insert(QString::fromLatin1(it.key()), QString::fromLatin1(it.value()));
    const QJsonObject echo{
        {QStringLiteral("method"), QString::fromLatin1(request.method)},
        {QStringLiteral("target"), QString::fromLatin1(request.target)},
        {QStringLiteral("headers"), headers},
        {QStringLiteral("body"), QString::fromLatin1(request.body.toBase64())},
    };
    sendSmall(200, "application/json", QJsonDocument(echo).toJson(QJsonDocument::Compact));
}

void ServerConnection::answerUpgrade()
{
    const QUrlQuery query(QUrl(QString::fromLatin1(request.target)).query());
    // Example: with --latest-version 2.1, "/api/system/upgrade?version=2.1" gets {"code":1} and
    // the file is not read.
    if (!options.latestVersion.isEmpty()
        && query.queryItemValue(QStringLiteral("version")) == options.latestVersion) {
        sendSmall(200, "application/json", "{\"code\":1}");
        return;
    }
    // The file is opened on each request, so edits to it show on the next check.
    QFile answerFile(options.upgradeAnswerFile);
    if (options.upgradeAnswerFile.isEmpty() || !answerFile.open(QIODevice::ReadOnly)) {
        sendSmall(404, "text/plain", "no upgrade answer\n");
        return;
    }
    sendSmall(options.upgradeStatus, "application/json", answerFile.readAll());
}

void ServerConnection::answerPackage()
{
    // The 204 answer has no Content-Length because the length passed is -1; the head is written
    // and the socket closed.
    if (options.failStatus == 204) {  // "no content": a head without a body
        sendHead(204, Headers(), -1);
        socket->disconnectFromHost();
        return;
    }
    if (options.failStatus != 0) {
        sendSmall(options.failStatus, "text/plain",
                  "failure " + QByteArray::number(options.failStatus) + "\n");
        return;
    }
    // The name is percent-decoded before the checks, so an encoded slash is refused as well.
    const QString name =
        QUrl::fromPercentEncoding(request.path().mid(int(qstrlen("/pkg/"))));
    // Refusing ".", ".." and both separators keeps the name inside the packages folder.
    const bool plainName = !name.isEmpty() && name != QLatin1String(".")
                           && name != QLatin1String("..") && !name.contains(QLatin1Char('/'))
                           && !name.contains(QLatin1Char('\\'));
    const QString path = QDir(options.packagesFolder).filePath(name);
    if (options.packagesFolder.isEmpty() || !plainName || !QFileInfo(path).isFile()) {
        sendSmall(404, "text/plain", "no such package\n");
        return;
    }
    sendFile(path);
}

void ServerConnection::sendFile(const QString& path)
{
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        sendSmall(500, "text/plain", "cannot read package\n");
        return;
    }
    const qint64 size = file.size();
    // An empty header always parses as Whole, which yields a 200 with the full file.
    ByteRange range = options.ignoreRange
                          ? ByteRange::parse(QByteArray(), size)
                          : ByteRange::parse(request.headers.value("range"), size);
    if (range.kind == ByteRange::Kind::Unsatisfiable) {
        file.close();
        sendSmall(416, "text/plain", "range not satisfiable\n",
                  {{"Content-Range", "bytes */" + QByteArray::number(size)}});
        return;
    }
    Headers headers{{"Content-Type", "application/octet-stream"}, {"Accept-Ranges", "bytes"}};
    int status = 200;
    if (range.kind == ByteRange::Kind::Part) {
        status = 206;
        headers.append({"Content-Range", "bytes " + QByteArray::number(range.first) + "-"
                                             + QByteArray::number(range.last) + "/"
                                             + QByteArray::number(size)});
    }
    sendHead(status, headers, options.omitLength ? -1 : range.length());
    // A HEAD request gets the full headers and Content-Length, but remaining is 0, so sendMore
    // closes at once.
    remaining = request.method == "HEAD" ? 0 : range.length();
    // Seeks to the span start before the first write. Later reads continue from there.
    file.seek(range.first);
    sendMore();
}

void ServerConnection::sendMore()
{
    // bytesWritten from a small answer also arrives here; with no open file nothing happens. While
    // paused, the timer resumes.
    if (!file.isOpen() || paused)
        return;
    while (remaining > 0 && socket->bytesToWrite() < socketBacklog) {
        qint64 chunk = qMin(options.pauseMs > 0 ? pacedChunkSize : chunkSize, remaining);
        // Chunks are clipped so bodySent never passes a threshold. With --drop-after 100000, the
        // first chunk is 100000 bytes, then the next is 0 and the loop ends.
        if (options.dropAfter >= 0)
            chunk = qMin(chunk, options.dropAfter - bodySent);
        if (options.stallAfter >= 0)
            chunk = qMin(chunk, options.stallAfter - bodySent);
        if (chunk <= 0)
            break;
        const QByteArray data = file.read(chunk);
        if (data.isEmpty()) {  // the file shrank: end the body short
            remaining = 0;
            break;
        }
        socket->write(data);
        remaining -= data.size();
        bodySent += data.size();
        // No pause follows the last piece, so the body ends without a final wait.
        if (options.pauseMs > 0 && remaining > 0) {
            pause();
            return;
        }
    }
    // The file stays open, so each later bytesWritten returns here again without writing.
    if (options.stallAfter >= 0 && bodySent >= options.stallAfter)
        return;  // the connection stays open and silent
    // Dropping closes while body bytes remain, so the client sees a short body.
    const bool dropped = options.dropAfter >= 0 && bodySent >= options.dropAfter;
    if (remaining == 0 || dropped) {
        file.close();
        socket->disconnectFromHost();
    }
}

// Lets the client see the body arrive in parts: nothing more is written until the pause ends.
void ServerConnection::pause()
{
    paused = true;
    // The timer's context is this object, so it does not fire after the connection is deleted.
    QTimer::singleShot(options.pauseMs, this, [this] {
        paused = false;
        sendMore();
    });
}

void ServerConnection::sendHead(int status, const Headers& headers, qint64 length)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " " + reasonPhrase(status)
                      + "\r\n";
    for (const auto& header : headers)
        head += header.first + ": " + header.second + "\r\n";
    // A length of -1 omits Content-Length; the body then ends when the connection closes.
    if (length >= 0)
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
}

void ServerConnection::sendSmall(int status, const QByteArray& contentType,
                                 const QByteArray& body, const Headers& extra)
{
    Headers headers{{"Content-Type", contentType}};
    headers += extra;
    sendHead(status, headers, body.size());
    // HEAD still gets the Content-Length of the body it is not sent.
    if (request.method != "HEAD")
        socket->write(body);
    socket->disconnectFromHost();
}
