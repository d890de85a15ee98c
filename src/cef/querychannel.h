#pragma once
// The object a page's script side talks to over Qt WebChannel: messages from the page arrive as
// writes of the property inbox, [name, args], and enter native code through postMessage;
// messages to the page leave through the signal message.
//
// A property write, unlike a method call, gets no reply from the channel, so a page request
// costs one message to native code and one back with its answer instead of three.

#include <QObject>
#include <QPair>
#include <QVariantList>
#include <functional>

class QueryChannel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList inbox READ inbox WRITE setInbox NOTIFY inboxChanged)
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

    void postMessage(const QString& name, const QVariantList& args);
    // The page writes [name, args]; reading gives nothing.
    QVariantList inbox() const { return {}; }
    void setInbox(const QVariantList& message);

signals:
    void message(const QString& name, const QVariantList& args);
    void inboxChanged(); // never emitted: the channel would warn about a property without it

private:
    Receiver receiver_;
    bool pageListening_ = false;
    QList<QPair<QString, QVariantList>> waiting_;
};
