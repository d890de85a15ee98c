#pragma once
// The object a page's script side talks to over Qt WebChannel: messages from the page enter
// native code through postMessage, messages to the page leave through the signal message.

#include <QObject>
#include <QVariantList>

class QueryChannel : public QObject {
    Q_OBJECT
public:
    using Receiver = std::function<void(const QString& name, const QVariantList& args)>;

    explicit QueryChannel(QObject* parent = nullptr);
    void setReceiver(Receiver receiver) { receiver_ = std::move(receiver); }
    void sendToPage(const QString& name, const QVariantList& args) { emit message(name, args); }

public slots:
    void postMessage(const QString& name, const QVariantList& args);

signals:
    void message(const QString& name, const QVariantList& args);

private:
    Receiver receiver_;
};
