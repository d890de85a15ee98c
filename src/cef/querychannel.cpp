/*
 * Queues messages for the page until its script sends the ready message, then flushes them in
 * order and emits later ones directly.
 */
#include "querychannel.h"

const char* const QueryChannel::kReadyMessage = "cefChannelReady";

QueryChannel::QueryChannel(QObject* parent) : QObject(parent) {}

void QueryChannel::sendToPage(const QString& name, const QVariantList& args)
{
    if (pageListening_) {
        emit message(name, args);
        return;
    }
    // Past the cap, messages sent before the page listens are dropped.
    if (waiting_.size() < kMaxWaitingMessages)
        waiting_.append(qMakePair(name, args));
}

void QueryChannel::resetForNewDocument()
{
    pageListening_ = false;
    waiting_.clear();
}

void QueryChannel::setInbox(const QVariantList& message)
{
    // A write not shaped as [string name, args] is ignored.
    if (message.size() == 2 && message.at(0).type() == QVariant::String)
        postMessage(message.at(0).toString(), message.at(1).toList());
}

void QueryChannel::postMessage(const QString& name, const QVariantList& args)
{
    if (name == QLatin1String(kReadyMessage)) {
        pageListening_ = true;
        // The queue is emptied before emitting, so a send made by a listener goes straight out
        // instead of into the list being walked.
        const auto waiting = std::move(waiting_);
        waiting_.clear();
        for (const auto& pending : waiting)
            emit message(pending.first, pending.second);
        return;
    }
    if (receiver_)
        receiver_(name, args);
}
