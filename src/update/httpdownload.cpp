#include "update/httpdownload.h"

#include <QDir>
#include <QLocale>
#include <QNetworkProxyFactory>
#include <QSocketNotifier>
#include <QThreadPool>

#include "update/curllibrary.h"

namespace {

// What curl reads from the socket at a time, and so the size of the pieces handed on.
constexpr long receiveBufferSize = 100 * 1024;

// What libcurl needs once per process: its global initialisation (which also loads OpenSSL's
// configuration, a few milliseconds) and the choice of certificate authorities. Whichever
// thread comes first runs it; the others wait for it.
struct CurlSetup {
    const CurlLibrary* library = nullptr; // nothing when libcurl cannot be loaded
    bool caFolderOnly = false;
};

const CurlSetup& curlSetup()
{
    static const CurlSetup setup = [] {
        CurlSetup made;
        const CurlLibrary* curl = CurlLibrary::get();
        if (!curl)
            return made;
        made.library = curl;
        curl->global_init(CURL_GLOBAL_DEFAULT);
        // libcurl's default CA bundle file is parsed whole for every connection: tens of
        // milliseconds per download. OpenSSL reads a hashed CA folder one certificate per
        // lookup, as Qt reads it; that folder is used alone when it holds such links.
        const char* tls = curl->version_info(CURLVERSION_NOW)->ssl_version;
        const bool openSsl = tls && qstrncmp(tls, "OpenSSL/", 8) == 0;
        CURL* probe = curl->easy_init();
        char* folder = nullptr;
        if (openSsl && probe && curl->easy_getinfo(probe, CURLINFO_CAPATH, &folder) == CURLE_OK
            && folder) {
            const QStringList hashed = QDir(QString::fromLocal8Bit(folder))
                                           .entryList({QStringLiteral("????????.0")}, QDir::Files);
            made.caFolderOnly = hashed.size() > 5;
        }
        if (probe)
            curl->easy_cleanup(probe);
        return made;
    }();
    return setup;
}

// The library of a download that has begun: only called once start() found it loaded.
const CurlLibrary& curl()
{
    Q_ASSERT(curlSetup().library);
    return *curlSetup().library;
}

CURL* easyOf(void* handle)
{
    return static_cast<CURL*>(handle);
}

CURLM* multiOf(void* handle)
{
    return static_cast<CURLM*>(handle);
}

bool hasHeader(const HttpDownload::RawHeaders& headers, const QByteArray& name)
{
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

HttpDownload::HttpDownload(QObject* parent) : QObject(parent)
{
    curlSetup();
    qRegisterMetaType<HttpDownload::Head>();
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, this, [this] { drive(CURL_SOCKET_TIMEOUT, 0); });
}

HttpDownload::~HttpDownload()
{
    release();
}

void HttpDownload::prepare()
{
    QThreadPool::globalInstance()->start([] { curlSetup(); });
}

QByteArray HttpDownload::acceptLanguage(const QLocale& locale)
{
    const QString name = locale.name().replace(QLatin1Char('_'), QLatin1Char('-'));
    if (name == QLatin1String("C"))
        return "en,*";
    if (name.startsWith(QLatin1String("en-")))
        return name.toLatin1() + ",*";
    return name.toLatin1() + ",en,*";
}

HttpDownload::ProxyChoice HttpDownload::proxyFor(const QUrl& url)
{
    const bool secure = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    // The first proxy that can carry the request, taken as Qt's HTTP access takes it: a proxy
    // that caches may forward a plain request, an encrypted one needs a tunnel (or none).
    for (const QNetworkProxy& proxy : QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url))) {
        const bool http = proxy.type() == QNetworkProxy::HttpProxy
                          || proxy.type() == QNetworkProxy::HttpCachingProxy;
        if (!secure && http && (proxy.capabilities() & QNetworkProxy::CachingCapability))
            return {true, proxy, false};
        if (proxy.type() == QNetworkProxy::NoProxy || proxy.type() == QNetworkProxy::DefaultProxy)
            return {true, QNetworkProxy(QNetworkProxy::NoProxy), false};
        if (proxy.isTransparentProxy())
            return {true, proxy, true};
    }
    return {false, QNetworkProxy(QNetworkProxy::NoProxy), false};
}

QByteArray HttpDownload::curlProxyUrl(const QNetworkProxy& proxy)
{
    QByteArray scheme;
    switch (proxy.type()) {
    case QNetworkProxy::HttpProxy:
    case QNetworkProxy::HttpCachingProxy:
        scheme = "http://";
        break;
    case QNetworkProxy::Socks5Proxy:
        scheme = "socks5h://";  // host names resolved by the proxy, as Qt's SOCKS5 client does
        break;
    default:
        return QByteArray();
    }
    QByteArray host = proxy.hostName().toUtf8();
    if (host.contains(':'))
        host = '[' + host + ']';
    return scheme + host + ':' + QByteArray::number(proxy.port());
}

void HttpDownload::start(const QUrl& url, const RawHeaders& requestHeaders)
{
    Q_ASSERT(!multi);
    // A transfer that began with http(s) and ends on an unsupported scheme was redirected there.
    allowedScheme = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    if (!curlSetup().library)
        error = QStringLiteral("cannot load libcurl: %1").arg(CurlLibrary::loadError());
    else {
        multi = curl().multi_init();
        easy = curl().easy_init();
    }
    if (!multi || !easy || !configure(url, requestHeaders)) {
        if (error.isEmpty())
            error = QStringLiteral("cannot set up the transfer of %1").arg(url.toString());
        release();
        QTimer::singleShot(0, this, [this] {
            if (!aborted)
                emit ended(false);
        });
        return;
    }
    curl().multi_add_handle(multiOf(multi), easyOf(easy));  // asks for a first time-out at once
}

bool HttpDownload::configure(const QUrl& url, const RawHeaders& requestHeaders)
{
    CURLM* m = multiOf(multi);
    curl().multi_setopt(m, CURLMOPT_SOCKETFUNCTION, &HttpDownload::watchSocket);
    curl().multi_setopt(m, CURLMOPT_SOCKETDATA, this);
    curl().multi_setopt(m, CURLMOPT_TIMERFUNCTION, &HttpDownload::scheduleTimeout);
    curl().multi_setopt(m, CURLMOPT_TIMERDATA, this);

    RawHeaders headers = requestHeaders;
    using Header = QPair<QByteArray, QByteArray>;
    if (!hasHeader(headers, "User-Agent"))
        headers.append(Header("User-Agent", "Mozilla/5.0"));
    if (!hasHeader(headers, "Accept-Language"))
        headers.append(Header("Accept-Language", acceptLanguage(QLocale::system())));
    headers.append(Header("Connection", "Keep-Alive"));
    headers.append(Header("Accept", QByteArray()));  // removes curl's own, which Qt never sends
    curl_slist* list = nullptr;
    for (const auto& header : headers) {
        curl_slist* longer = curl().slist_append(list, (header.first + ": " + header.second).constData());
        if (!longer)
            break;
        list = longer;
    }
    headerList = list;

    const ProxyChoice chosen = proxyFor(url);
    if (!chosen.usable) {
        error = QStringLiteral("No suitable proxy found");  // Qt's words for the same refusal
        return false;
    }
    // empty: no proxy, whatever curl's environment says (curl keeps its own copy)
    const QByteArray proxy = curlProxyUrl(chosen.proxy);
    errorBuffer.fill('\0', CURL_ERROR_SIZE);
    CURL* e = easyOf(easy);
    bool ok = curl().easy_setopt(e, CURLOPT_URL, url.toEncoded().constData()) == CURLE_OK;
    ok = ok && curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    curl().easy_setopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    // Mirrors and CDNs answer with redirects; a loop or a redirect to another scheme ends it.
    curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl().easy_setopt(e, CURLOPT_MAXREDIRS, maxRedirects);
    ok = ok && curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl().easy_setopt(e, CURLOPT_TCP_KEEPALIVE, 1L);
    curl().easy_setopt(e, CURLOPT_HTTPHEADER, list);
    // Certificates and host names are always checked; the defaults say so too, but a package
    // from an unverified server must never depend on a default.
    ok = ok && curl().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
    ok = ok && curl().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    if (curlSetup().caFolderOnly)
        curl().easy_setopt(e, CURLOPT_CAINFO, nullptr);
    curl().easy_setopt(e, CURLOPT_PROXY, proxy.constData());
    curl().easy_setopt(e, CURLOPT_HTTPPROXYTUNNEL, chosen.tunnel ? 1L : 0L);
    if (!chosen.proxy.user().isEmpty()) {
        curl().easy_setopt(e, CURLOPT_PROXYUSERNAME, chosen.proxy.user().toUtf8().constData());
        curl().easy_setopt(e, CURLOPT_PROXYPASSWORD, chosen.proxy.password().toUtf8().constData());
        curl().easy_setopt(e, CURLOPT_PROXYAUTH, long(CURLAUTH_ANY));  // as Qt answers any scheme
    }
    curl().easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl().easy_setopt(e, CURLOPT_BUFFERSIZE, receiveBufferSize);
    curl().easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer.data());
    curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, &HttpDownload::takeHeaderLine);
    curl().easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpDownload::takeBody);
    curl().easy_setopt(e, CURLOPT_WRITEDATA, this);
    return ok;
}

void HttpDownload::abort()
{
    aborted = true;
    // Inside a curl call the handles must stay: the callbacks refuse everything from now on,
    // and drive() releases them once curl returns.
    if (!insideCurl)
        release();
}

size_t HttpDownload::takeHeaderLine(char* data, size_t size, size_t count, void* self)
{
    auto* download = static_cast<HttpDownload*>(self);
    if (download->aborted)
        return 0;
    download->headerLine(QByteArray::fromRawData(data, int(size * count)));
    return download->aborted ? 0 : size * count;
}

void HttpDownload::headerLine(const QByteArray& line)
{
    if (headHandedOn)
        return;  // trailers after a chunked body: the head was handed on already
    const QByteArray text = line.trimmed();
    if (text.startsWith("HTTP/")) {  // a new answer: an interim one may have come before
        head = Head();
        headComplete = false;
        return;
    }
    if (!text.isEmpty()) {
        const int colon = text.indexOf(':');
        if (colon > 0)
            head.headers.append({text.left(colon).trimmed(), text.mid(colon + 1).trimmed()});
        return;
    }
    long status = 0;
    curl().easy_getinfo(easyOf(easy), CURLINFO_RESPONSE_CODE, &status);
    if (status >= 100 && status < 200)
        return;
    curl_off_t length = -1;
    curl().easy_getinfo(easyOf(easy), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    head.status = int(status);
    head.contentLength = length;
    // Not handed on yet: curl answers a request for credentials (a proxy's 407) itself and
    // passes on only the body of the answer that follows, so the head that counts is the one
    // in front of the first body byte, or the last one of a transfer without a body.
    headComplete = true;
}

void HttpDownload::handOnHead()
{
    if (!headComplete || headHandedOn)
        return;
    headHandedOn = true;
    emit headReceived(head);
}

size_t HttpDownload::takeBody(char* data, size_t size, size_t count, void* self)
{
    auto* download = static_cast<HttpDownload*>(self);
    if (download->aborted || !download->headComplete)
        return 0;
    download->handOnHead();
    if (download->aborted)
        return 0;
    emit download->dataReceived(data, qint64(size * count));
    return download->aborted ? 0 : size * count;
}

int HttpDownload::watchSocket(void*, int socket, int what, void* self, void*)
{
    static_cast<HttpDownload*>(self)->setSocketInterest(socket, what);
    return 0;
}

void HttpDownload::setSocketInterest(int socket, int what)
{
    if (what == CURL_POLL_REMOVE) {
        dropNotifiers(notifiers.take(socket));
        return;
    }
    watch(socket, false, what & CURL_POLL_IN);
    watch(socket, true, what & CURL_POLL_OUT);
}

void HttpDownload::watch(int socket, bool write, bool wanted)
{
    auto& pair = notifiers[socket];
    QSocketNotifier*& notifier = write ? pair.second : pair.first;
    if (!notifier && wanted) {
        notifier = new QSocketNotifier(socket, write ? QSocketNotifier::Write : QSocketNotifier::Read,
                                       this);
        const int events = write ? CURL_CSELECT_OUT : CURL_CSELECT_IN;
        connect(notifier, &QSocketNotifier::activated, this,
                [this, socket, events] { drive(socket, events); });
    }
    if (notifier)
        notifier->setEnabled(wanted);
}

void HttpDownload::dropNotifiers(const QPair<QSocketNotifier*, QSocketNotifier*>& pair)
{
    for (QSocketNotifier* notifier : {pair.first, pair.second}) {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();  // it may be the one whose signal is running
        }
    }
}

int HttpDownload::scheduleTimeout(void*, long timeoutMs, void* self)
{
    auto* download = static_cast<HttpDownload*>(self);
    if (timeoutMs < 0)
        download->timeout.stop();
    else
        download->timeout.start(int(qMin<long>(timeoutMs, 24L * 3600 * 1000)));
    return 0;
}

void HttpDownload::drive(int socket, int events)
{
    if (!multi)
        return;
    int running = 0;
    insideCurl = true;
    curl().multi_socket_action(multiOf(multi), curl_socket_t(socket), events, &running);
    insideCurl = false;
    if (aborted)
        release();
    else
        collectResult();
}

void HttpDownload::collectResult()
{
    int left = 0;
    while (CURLMsg* message = curl().multi_info_read(multiOf(multi), &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        const CURLcode result = message->data.result;
        if (result != CURLE_OK) {
            refusedRedirect = result == CURLE_TOO_MANY_REDIRECTS
                              || (result == CURLE_UNSUPPORTED_PROTOCOL && allowedScheme);
            error = QString::fromUtf8(errorBuffer.constData());
            if (error.isEmpty())
                error = QString::fromUtf8(curl().easy_strerror(result));
        } else {
            handOnHead();  // an answer without a body
        }
        release();
        if (!aborted)
            emit ended(result == CURLE_OK);
        return;
    }
}

void HttpDownload::release()
{
    timeout.stop();
    if (easy) {
        if (multi)
            curl().multi_remove_handle(multiOf(multi), easyOf(easy));
        curl().easy_cleanup(easyOf(easy));
        easy = nullptr;
    }
    if (multi) {
        curl().multi_cleanup(multiOf(multi));
        multi = nullptr;
    }
    if (headerList)
        curl().slist_free_all(static_cast<curl_slist*>(headerList));
    headerList = nullptr;
    for (const auto& pair : qAsConst(notifiers))
        dropNotifiers(pair);
    notifiers.clear();
}
