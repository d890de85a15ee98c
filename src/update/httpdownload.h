#pragma once
// One HTTP(S) GET through libcurl, driven by the event loop of the thread the object lives in:
// no thread of its own, and the body is handed over as curl reads it from the socket. Package
// downloads use it instead of QNetworkAccessManager, whose own HTTP thread and per-byte header
// reads cost more than a small package's whole transfer.
//
// Requests go out as Qt's would (HTTP/1.1, its User-Agent and Accept-Language, proxies as Qt's
// proxy factory chooses them, certificates verified for https). Redirects are followed, at
// most maxRedirects of them and only to http and https.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>
#include <QUrl>

class QLocale;
class QSocketNotifier;

class HttpDownload : public QObject
{
    Q_OBJECT
public:
    using RawHeaders = QList<QPair<QByteArray, QByteArray>>;
    // What the server answered before the body.
    struct Head {
        int status = 0;
        RawHeaders headers;
        qint64 contentLength = -1;  // -1: the answer announced no length
    };

    explicit HttpDownload(QObject* parent = nullptr);
    ~HttpDownload() override;  // a transfer still running ends silently

    // Sends the GET with these headers besides the usual ones; returns at once. Call once.
    void start(const QUrl& url, const RawHeaders& requestHeaders);
    // Ends the transfer: nothing more is emitted. Safe inside any of this object's signals.
    void abort();
    QString errorString() const { return error; }
    // True when the transfer failed on a redirect: too many, or to a scheme not allowed.
    bool redirectRefused() const { return refusedRedirect; }

    static constexpr long maxRedirects = 5;

    // The Accept-Language value Qt's HTTP client sends for a locale.
    static QByteArray acceptLanguage(const QLocale& locale);
    // Sets libcurl up in the background (once per process), so that the first download does
    // not wait for it. Optional: a download sets it up itself when it has not been done.
    static void prepare();

    // The proxy Qt's network access would take for url (the application's or the system's
    // settings): NoProxy for a direct connection, tunnel for a CONNECT through an HTTP proxy;
    // not usable when no configured proxy can carry the request.
    struct ProxyChoice {
        bool usable = false;
        QNetworkProxy proxy;
        bool tunnel = false;
    };
    static ProxyChoice proxyFor(const QUrl& url);
    // The proxy as libcurl names it ("http://host:port", "socks5h://host:port"); empty for none.
    static QByteArray curlProxyUrl(const QNetworkProxy& proxy);

signals:
    // Emitted once, with the head of the answer whose body is handed on (interim 1xx answers and
    // the requests for credentials that curl answers itself are skipped), before its first
    // piece of body, or before ended() when there is none.
    void headReceived(const HttpDownload::Head& head);
    // A piece of the body, in order; valid only during the call.
    void dataReceived(const char* data, qint64 size);
    // The transfer is over: complete (every announced byte, or the connection closed after an
    // answer without a length) or failed (error() says why). Not emitted after abort().
    void ended(bool complete);

private:
    static size_t takeHeaderLine(char* data, size_t size, size_t count, void* self);
    static size_t takeBody(char* data, size_t size, size_t count, void* self);
    static int watchSocket(void* easy, int socket, int what, void* self, void* socketData);
    static int scheduleTimeout(void* multi, long timeoutMs, void* self);
    void headerLine(const QByteArray& line);
    void handOnHead();
    void setSocketInterest(int socket, int what);
    void watch(int socket, bool write, bool wanted);
    static void dropNotifiers(const QPair<QSocketNotifier*, QSocketNotifier*>& pair);
    void drive(int socket, int events);
    void collectResult();
    void release();
    bool configure(const QUrl& url, const RawHeaders& requestHeaders);

    void* multi = nullptr;
    void* easy = nullptr;
    void* headerList = nullptr;
    QHash<int, QPair<QSocketNotifier*, QSocketNotifier*>> notifiers;  // read, write
    QTimer timeout;
    Head head;
    bool headComplete = false;  // the answer's head is read; the next answer may replace it
    bool headHandedOn = false;
    bool aborted = false;
    bool insideCurl = false;
    bool refusedRedirect = false;
    bool allowedScheme = false;
    QString error;
    QByteArray errorBuffer;
};

Q_DECLARE_METATYPE(HttpDownload::Head)
