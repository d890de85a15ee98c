#pragma once
// The object a page's script side talks to over Qt WebChannel: messages from the page enter
// native code through postMessage, messages to the page leave through the signal message.

#include <QObject>
#include <QPair>
#include <QVariantList>
#include <functional>

class QueryChannel : public QObject {
    Q_OBJECT
public:
    using Receiver = std::function<void(const QString& name, const QVariantList& args)>;

    // Sent by the page's script once it listens; messages to the page wait until then.
    static const char* const kReadyMessage;
    static const int kMaxWaitingMessages = 10000;

    explicit QueryChannel(QObject* parent = nullptr);
    void setReceiver(Receiver receiver) { receiver_ = std::move(receiver); }
    void sendToPage(const QString& name, const QVariantList& args);
    // A new document is coming: hold messages until its script listens.
    void resetForNewDocument();
    bool pageListening() const { return pageListening_; }

public slots:
    void postMessage(const QString& name, const QVariantList& args);

signals:
    void message(const QString& name, const QVariantList& args);

private:
    Receiver receiver_;
    bool pageListening_ = false;
    QList<QPair<QString, QVariantList>> waiting_;
};
