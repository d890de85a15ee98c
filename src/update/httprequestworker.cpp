/*
 * Sends HTTP requests through a QNetworkAccessManager that the worker owns. execute resets the
 * result fields and settles the variable layout. It puts the variables into the query string, a
 * URL-encoded body or a multipart body, sets the matching Content-Type and passes the request to
 * send. The manager's finished signal reaches on_manager_finished, which fills the result fields
 * and emits on_execution_finished; the next execute clears them again.
 */
#include "update/httprequestworker.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>
#include <QtGlobal>

namespace {

const char crlf[] = "\r\n";

// Bytes the quoted form cannot carry: control bytes, DEL, each byte of a non-ASCII UTF-8 character
// and both slashes. Any one of them forces the extended form.
bool needsExtendedForm(unsigned char byte)
{
    return byte < 32 || byte == 127 || byte >= 128 || byte == '/' || byte == '\\';
}

// Only ASCII letters and digits pass; each other byte becomes % and two upper-case hex digits, so
// a newline gives %0A and é (C3 A9) gives %C3%A9.
QByteArray percentForm(const QByteArray& bytes)
{
    QByteArray out;
    for (unsigned char byte : bytes) {
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')
            || (byte >= '0' && byte <= '9')) {
            out.append(char(byte));
        } else {
            out.append('%');
            out.append(QByteArray::number(byte, 16).rightJustified(2, '0').toUpper());
        }
    }
    return out;
}

// Requested name, else the local file's name, else file, so the filename parameter is never empty.
QByteArray fileNameToAnnounce(const HttpRequestFile& file)
{
    QString name = file.requestName;
    if (name.isEmpty())
        name = QFileInfo(file.localPath).fileName();
    if (name.isEmpty())
        name = QStringLiteral("file");
    return name.toUtf8();
}

// The part of one upload file, or nothing when the file cannot be sent.
QByteArray filePart(const HttpRequestFile& file, const QByteArray& boundary)
{
    // An empty result drops just this file from the request; multipartBody appends nothing for it.
    if (file.variableName.isEmpty() || file.localPath.isEmpty())
        return QByteArray();
    const QFileInfo info(file.localPath);
    if (!info.exists() || !info.isFile() || !info.isReadable())
        return QByteArray();
    QFile input(file.localPath);
    if (!input.open(QIODevice::ReadOnly))
        return QByteArray();

    QByteArray part = "--" + boundary + crlf;
    part += QStringLiteral("Content-Disposition: form-data; %1; %2")
                .arg(HttpRequestWorker::formDataParameter(QStringLiteral("name"),
                                                          file.variableName),
                     HttpRequestWorker::formDataParameter(
                         QStringLiteral("filename"), QString::fromUtf8(fileNameToAnnounce(file))))
                .toUtf8();
    part += crlf;
    if (!file.mimeType.isEmpty())
        part += "Content-Type: " + file.mimeType.toUtf8() + crlf;
    part += QByteArray("Content-Transfer-Encoding: binary") + crlf + crlf;
    part += input.readAll();
    part += crlf;
    input.close();
    return part;
}

} // namespace

HttpRequestWorker::HttpRequestWorker(QObject* parent)
    : QObject(parent), manager(nullptr)
{
    // Seeds qrand from the current second for the random part of newBoundary.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    qsrand(uint(QDateTime::currentDateTimeUtc().toSecsSinceEpoch()));
    QT_WARNING_POP
    manager = new QNetworkAccessManager(this);
    connect(manager, &QNetworkAccessManager::finished, this,
            &HttpRequestWorker::on_manager_finished);
}

HttpRequestWorker::~HttpRequestWorker()
{
    manager->deleteLater();
}

void HttpRequestWorker::execute(HttpRequestParams* params)
{
    response.clear();
    errorType = QNetworkReply::NoError;
    errorString.clear();
    httpStatus = 0;

    // chooseLayout never yields NotSet. Address appends a query only when variables exist, so a
    // bare GET keeps its URL.
    params->layout = chooseLayout(*params);
    QString url = params->url;
    QByteArray body;
    QString boundary;
    if (params->layout == Address && !params->vars.isEmpty())
        url += QLatin1Char('?') + QString::fromLatin1(encodedVars(params->vars));
    else if (params->layout == UrlEncoded)
        body = encodedVars(params->vars);
    else if (params->layout == Multipart) {
        boundary = newBoundary();
        body = multipartBody(*params, boundary);
    }

    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setRawHeader("User-Agent", "Agent name goes here");
    if (params->layout == UrlEncoded)
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));
    else if (params->layout == Multipart)
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("multipart/form-data; boundary=") + boundary);
    send(request, params->method, body);
}

// Files force Multipart over any preset layout. Otherwise a preset layout wins, and NotSet becomes
// Address for GET and HEAD and UrlEncoded for any other method, compared case-sensitively.
HttpVarLayout HttpRequestWorker::chooseLayout(const HttpRequestParams& params)
{
    if (!params.files.isEmpty())
        return Multipart;
    if (params.layout != NotSet)
        return params.layout;
    const bool inAddress = params.method == QLatin1String("GET")
                           || params.method == QLatin1String("HEAD");
    return inAddress ? Address : UrlEncoded;
}

// Fixed prefix, then seconds since the epoch, then the qrand value: at second 100 with random 42
// the boundary ends in 10042.
QString HttpRequestWorker::newBoundary()
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    const int random = qrand();
    QT_WARNING_POP
    return QStringLiteral("__-----------------------")
           + QString::number(quint64(QDateTime::currentDateTimeUtc().toSecsSinceEpoch()))
           + QString::number(random);
}

// QMap runs in key order, so {b: x y, a: 1&2} gives a=1%262&b=x%20y; an empty map gives an empty
// array.
QByteArray HttpRequestWorker::encodedVars(const QMap<QString, QString>& vars)
{
    QByteArray pairs;
    for (auto it = vars.constBegin(); it != vars.constEnd(); ++it) {
        if (!pairs.isEmpty())
            pairs += '&';
        pairs += QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value());
    }
    return pairs;
}

// Variables come first as text/plain parts, then the sendable files; the closing --boundary-- has
// no trailing CRLF.
QByteArray HttpRequestWorker::multipartBody(const HttpRequestParams& params,
                                            const QString& boundary)
{
    const QByteArray mark = boundary.toUtf8();
    QByteArray body;
    for (auto it = params.vars.constBegin(); it != params.vars.constEnd(); ++it) {
        body += "--" + mark + crlf;
        body += "Content-Disposition: form-data; "
                + formDataParameter(QStringLiteral("name"), it.key()).toUtf8() + crlf;
        body += QByteArray("Content-Type: text/plain") + crlf + crlf;
        body += it.value().toUtf8() + crlf;
    }
    for (const HttpRequestFile& file : params.files)
        body += filePart(file, mark);
    body += "--" + mark + "--";
    return body;
}

// Quotes are backslash-escaped, and bytes that need the extended form are left out of the quoted
// copy. For example, naïve.txt gives filename="nave.txt"; filename*=utf-8''na%C3%AFve%2Etxt.
QString HttpRequestWorker::formDataParameter(const QString& name, const QString& value)
{
    const QByteArray bytes = value.toUtf8();
    QByteArray escaped;
    bool extended = false;
    for (unsigned char byte : bytes) {
        if (needsExtendedForm(byte))
            extended = true;
        else if (byte == '"')
            escaped += "\\\"";
        else
            escaped += char(byte);
    }
    const QString quoted = QString::fromUtf8(escaped);
    // An empty value also gets the extended pair, as name=""; name*=utf-8''.
    if (!extended && !escaped.isEmpty())
        return QStringLiteral("%1=\"%2\"").arg(name, quoted);
    return QStringLiteral("%1=\"%2\"; %1*=utf-8''%3")
        .arg(name, quoted, QString::fromLatin1(percentForm(bytes)));
}

// Five verbs use the manager's own calls, and of those GET, HEAD and DELETE send no body; any
// other verb goes out as a custom request.
QNetworkReply* HttpRequestWorker::send(const QNetworkRequest& request, const QString& method,
                                       const QByteArray& body)
{
    if (method == QLatin1String("GET"))
        return manager->get(request);
    if (method == QLatin1String("POST"))
        return manager->post(request, body);
    if (method == QLatin1String("PUT"))
        return manager->put(request, body);
    if (method == QLatin1String("HEAD"))
        return manager->head(request);
    if (method == QLatin1String("DELETE"))
        return manager->deleteResource(request);
    // The device holds its own copy of the body and dies with the reply.
    auto* device = new QBuffer;
    device->setData(body);
    device->open(QIODevice::ReadOnly);
    QNetworkReply* reply = manager->sendCustomRequest(request, method.toLatin1(), device);
    device->setParent(reply);
    return reply;
}

void HttpRequestWorker::on_manager_finished(QNetworkReply* reply)
{
    errorType = reply->error();
    // With no HTTP status the attribute is invalid and toInt gives 0.
    httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The body is kept only on success; on error, response stays empty from execute's reset.
    if (errorType == QNetworkReply::NoError)
        response = reply->readAll();
    else
        errorString = reply->errorString();
    reply->deleteLater();
    emit on_execution_finished(this);
}
