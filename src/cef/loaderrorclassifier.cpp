/*
 * Works out why a load failed by probing the URL again: a local file is checked for existence, an
 * http or https host is looked up and then connected to, and any other URL is a plain failure.
 * Each probe ends in finish, which reports once through the stored callback and schedules the
 * object's deletion.
 */
#include "loaderrorclassifier.h"

#include "cef/cef_types.h"

#include <QFileInfo>
#include <QHostInfo>
#include <QTcpSocket>
#include <QTimer>

LoadErrorClassifier::LoadErrorClassifier(const QUrl& url, Done done, int connectTimeoutMs)
    : url_(url), done_(std::move(done)), connectTimeoutMs_(connectTimeoutMs)
{
}

void LoadErrorClassifier::classify(const QUrl& url, Done done, int connectTimeoutMs)
{
    // Nothing else owns the object; finish deletes it after its one report.
    auto* classifier = new LoadErrorClassifier(url, std::move(done), connectTimeoutMs);
    classifier->start();
}

QString LoadErrorClassifier::errorName(int errorCode)
{
    switch (errorCode) {
    case ERR_ABORTED: return QStringLiteral("ERR_ABORTED");
    case ERR_FILE_NOT_FOUND: return QStringLiteral("ERR_FILE_NOT_FOUND");
    case ERR_TIMED_OUT: return QStringLiteral("ERR_TIMED_OUT");
    case ERR_CONNECTION_REFUSED: return QStringLiteral("ERR_CONNECTION_REFUSED");
    case ERR_NAME_NOT_RESOLVED: return QStringLiteral("ERR_NAME_NOT_RESOLVED");
    case ERR_UNKNOWN_URL_SCHEME: return QStringLiteral("ERR_UNKNOWN_URL_SCHEME");
    default: return QStringLiteral("ERR_FAILED");
    }
}

void LoadErrorClassifier::start()
{
    const QString scheme = url_.scheme().toLower();
    if (url_.isLocalFile()) {
        // A local file that exists still failed to load, so it gets the plain failure code.
        finish(QFileInfo::exists(url_.toLocalFile()) ? ERR_FAILED : ERR_FILE_NOT_FOUND);
    } else if ((scheme == QLatin1String("http") || scheme == QLatin1String("https"))
               && !url_.host().isEmpty()) {
        probeHost();
    } else {
        finish(ERR_FAILED);
    }
}

void LoadErrorClassifier::probeHost()
{
    QHostInfo::lookupHost(url_.host(), this, [this](const QHostInfo& info) {
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
            finish(ERR_NAME_NOT_RESOLVED);
        else
            probeConnection();
    });
}

void LoadErrorClassifier::probeConnection()
{
    auto* socket = new QTcpSocket(this);
    const int defaultPort = url_.scheme().toLower() == QLatin1String("https") ? 443 : 80;
    connect(socket, &QTcpSocket::connected, this, [this] { finish(ERR_FAILED); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::ConnectionRefusedError)
            finish(ERR_CONNECTION_REFUSED);
        else if (error == QAbstractSocket::SocketTimeoutError)
            finish(ERR_TIMED_OUT);
        else if (error == QAbstractSocket::HostNotFoundError)
            finish(ERR_NAME_NOT_RESOLVED);
        else
            finish(ERR_FAILED);
    });
    // The timer races the socket; whichever reports first wins and every later report returns
    // early in finish.
    QTimer::singleShot(connectTimeoutMs_, this, [this] { finish(ERR_TIMED_OUT); });
    socket->connectToHost(url_.host(), quint16(url_.port(defaultPort)));
}

void LoadErrorClassifier::finish(int errorCode)
{
    if (!done_)
        return;
    // Taking the callback out and emptying it before the call turns every later finish, from timer
    // or socket, into a no-op; deleteLater only takes effect in the event loop, so calling done
    // afterwards still runs on a live object.
    Done done = std::move(done_);
    done_ = nullptr;
    deleteLater();
    done(errorCode, errorName(errorCode));
}
