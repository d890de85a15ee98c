#include "singleinstance.h"

#include "log/cef_log.h"
#include "platform/instancename.h"
#include "platform/runtimefolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QRegularExpression>

namespace {
// Replacing a stale socket takes a probe and a listen; a copy waiting longer than this for
// another copy doing the same gives up.
constexpr int kStaleLockWaitMs = 5000;
} // namespace

const char* const SingleInstance::kServerName = "Global\\{71CBE35F-A129-4792-AEE6-92AB6864A918}";

SingleInstance::SingleInstance(QObject* parent, const QString& serverName)
    : QObject(parent), serverName_(serverName.isEmpty() ? userServerPath() : serverName)
{
    connect(&instanceSocket, &QLocalSocket::connected, this, &SingleInstance::socketConnected);
    connect(&instanceSocket, &QLocalSocket::disconnected, this, &SingleInstance::socketDisconnected);
    connect(&instanceSocket, &QLocalSocket::errorOccurred, this, &SingleInstance::socketError);
    connect(&instanceSocket, &QLocalSocket::readyRead, this, &SingleInstance::socketReading);
    connect(&instanceServer, &QLocalServer::newConnection, this,
            &SingleInstance::newInstanceConnected);
}

SingleInstance::~SingleInstance()
{
    // The sockets report their closing while they go; nothing of this object may hear it.
    instanceSocket.disconnect(this);
    instanceServer.disconnect(this);
    for (const auto& client : clients)
        client.first->disconnect(this);
}

QString SingleInstance::userServerName()
{
    return platform::userInstanceName(QString::fromLatin1(kServerName));
}

// In the user's own runtime folder, so no other user can take the name first. Where the system
// has no such folder (named pipes on Windows), the plain name.
QString SingleInstance::userServerPath()
{
    const QString folder = platform::userRuntimeFolder();
    return folder.isEmpty() ? userServerName() : folder + QLatin1Char('/') + userServerName();
}

QString SingleInstance::lockFilePath(const QString& serverName)
{
    // Relative server names lie in the temporary folder, as the local server puts them.
    return QDir(QDir::tempPath()).filePath(serverName) + QStringLiteral(".lock");
}

void SingleInstance::start()
{
    instanceSocket.connectToServer(serverName_, QIODevice::ReadWrite);
}

void SingleInstance::socketConnected()
{
    connectedAsClient_ = true;
    instanceSocket.write("CMD:" + request_ + ';');
}

void SingleInstance::socketDisconnected()
{
    if (connectedAsClient_)
        emit quitRequested();
}

void SingleInstance::socketError(QLocalSocket::LocalSocketError)
{
    if (connectedAsClient_) {
        emit quitRequested();
        return;
    }
    instanceSocket.close();
    if (listen())
        emit becameRunningInstance();
    else
        emit quitRequested();
}

bool SingleInstance::listen()
{
    if (instanceServer.listen(serverName_))
        return true;
    if (instanceServer.serverError() == QAbstractSocket::AddressInUseError && replaceStaleSocket())
        return true;
    CEF_LOG_INFO(QStringLiteral("cannot listen as the running instance on %1: %2")
                     .arg(serverName_, instanceServer.errorString()));
    return false;
}

// A copy that crashed leaves its socket file behind, and listening on that name then fails.
// When nobody answers on it, the file is stale: remove it and listen again. Copies started
// together may all find the same stale file; the lock lets one at a time look, so a later one
// finds the earlier one answering instead of removing its fresh socket.
bool SingleInstance::replaceStaleSocket()
{
    QLockFile lock(lockFilePath(serverName_));
    if (!lock.tryLock(kStaleLockWaitMs))
        return false;
    if (anotherInstanceAnswers())
        return false;
    CEF_LOG_INFO(QStringLiteral("removing the stale instance socket %1").arg(serverName_));
    QLocalServer::removeServer(serverName_);
    return instanceServer.listen(serverName_);
}

bool SingleInstance::anotherInstanceAnswers()
{
    QLocalSocket probe;
    probe.connectToServer(serverName_, QIODevice::ReadWrite);
    const bool answered = probe.waitForConnected(1000);
    probe.abort();
    return answered;
}

void SingleInstance::socketReading()
{
    if (instanceSocket.state() != QLocalSocket::ConnectedState)
        return;
    replyBuffer += QString::fromUtf8(instanceSocket.readAll());
    if (!replyBuffer.contains(QRegularExpression(QStringLiteral("RES:(\\d+);"))))
        return;
    const quint64 processId = replyProcessId(replyBuffer);
    if (processId != 0)
        emit runningInstanceFound(processId);
    emit quitRequested();
}

quint64 SingleInstance::replyProcessId(const QString& buffer)
{
    bool ok = false;
    const quint64 id = buffer.mid(4, buffer.size() - 5).toULongLong(&ok, 10);
    return ok ? id : 0;
}

void SingleInstance::newInstanceConnected()
{
    while (QLocalSocket* socket = instanceServer.nextPendingConnection()) {
        clients.append(qMakePair(socket, QByteArray()));
        connect(socket, &QLocalSocket::readyRead, this, &SingleInstance::readClients);
        connect(socket, &QLocalSocket::disconnected, this, &SingleInstance::removeClients);
    }
}

QList<QByteArray> SingleInstance::takeCommands(
    QByteArray& buffer, const std::function<void()>& onShow,
    const std::function<void()>& onTogglePopup,
    const std::function<void(const QByteArray& json)>& onCommandLine)
{
    QList<QByteArray> replies;
    const QString text = QString::fromLocal8Bit(buffer);
    int start = 0;
    int end = text.indexOf(';');
    if (end < 0)
        return replies;
    const QByteArray reply =
        QStringLiteral("RES:%1;").arg(QCoreApplication::applicationPid()).toUtf8();
    int lastEnd = -1;
    while (end >= 0) {
        const QString segment = text.mid(start, end - start);
        if (segment.startsWith(QLatin1String("CMD:cli:"))) {
            if (onCommandLine)
                onCommandLine(QByteArray::fromBase64(segment.mid(8).toLatin1()));
        } else if (segment.startsWith(QLatin1String("CMD:"))) {
            if (segment.mid(4) == QLatin1String("show") && onShow)
                onShow();
            else if (segment.mid(4) == QLatin1String("togglePopup") && onTogglePopup)
                onTogglePopup();
            replies.append(reply);
        }
        lastEnd = end;
        start = end + 1;
        end = text.indexOf(';', start);
    }
    buffer = text.mid(lastEnd + 1).toLocal8Bit();
    return replies;
}

void SingleInstance::readClients()
{
    for (auto& client : clients) {
        client.second.append(client.first->readAll());
        if (client.second.isEmpty())
            continue;
        QLocalSocket* socket = client.first;
        const QList<QByteArray> replies = takeCommands(
            client.second, [this] { emit showRequested(); },
            [this] { emit togglePopupRequested(); },
            [this, socket](const QByteArray& json) { emit commandLineRequested(socket, json); });
        for (const QByteArray& reply : replies)
            client.first->write(reply);
    }
}

void SingleInstance::removeClients()
{
    for (int i = clients.size() - 1; i >= 0; --i) {
        if (clients.at(i).first->state() != QLocalSocket::ConnectedState)
            clients.removeAt(i);
    }
}
