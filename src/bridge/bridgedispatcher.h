#pragma once
// The page's bridge requests: the envelope (a JSON object naming its command in "funcname"),
// the command table, and the required-member check done once for every command. Commands that
// are unknown, or lack a required member, are left unanswered: the page's query stays open.

#include "browser/messageevent.h"

#include <QHash>
#include <QStringList>
#include <QVariantMap>
#include <functional>

using BridgeCallback = QueryCallbackPtr;
using BridgeHandler =
    std::function<void(const QString& name, const QVariantMap& args, BridgeCallback callback)>;

namespace bridge {
// Every bridge failure uses code 0.
void answerSuccess(const BridgeCallback& callback, const QString& text);
void answerFailure(const BridgeCallback& callback, const QString& text);
bool hasMembers(const QVariantMap& args, const QStringList& names);
} // namespace bridge

class BridgeDispatcher {
public:
    // Adds a command; the handler runs only when every required member is present.
    void add(const QString& name, const QStringList& required, BridgeHandler handler);
    bool contains(const QString& name) const { return commands_.contains(name); }

    // Decodes a request text and dispatches it; texts that are not a JSON object with a
    // "funcname" get no answer.
    void handleRequest(const QString& text, const BridgeCallback& callback) const;
    void dispatchRequest(const QString& funcname, QVariantMap args, BridgeCallback callback) const;

private:
    struct Command {
        QStringList required;
        BridgeHandler handler;
    };
    QHash<QString, Command> commands_;
};
