/*
 * Parses a page request as JSON, looks up its "funcname" in the command table, checks that each
 * required member is present, and only then calls the handler with the name, the members and the
 * callback. Every rejection returns without answering.
 */
#include "bridgedispatcher.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace bridge {

void answerSuccess(const BridgeCallback& callback, const QString& text)
{
    // With no callback, nothing is waiting, and the answer is dropped.
    if (callback)
        callback->Success(text);
}

void answerFailure(const BridgeCallback& callback, const QString& text)
{
    if (callback)
        callback->Failure(0, text);
}

bool hasMembers(const QVariantMap& args, const QStringList& names)
{
    for (const QString& name : names) {
        // Only presence counts; a member holding null or the wrong type passes.
        if (!args.contains(name))
            return false;
    }
    return true;
}

} // namespace bridge

void BridgeDispatcher::add(const QString& name, const QStringList& required, BridgeHandler handler)
{
    // Adding a name twice replaces the earlier command.
    commands_.insert(name, Command{required, std::move(handler)});
}

void BridgeDispatcher::handleRequest(const QString& text, const BridgeCallback& callback) const
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Invalid JSON, or a top level that is an array or a scalar, is ignored.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    const QVariantMap args = document.object().toVariantMap();
    if (!args.contains(QStringLiteral("funcname")))
        return;
    dispatchRequest(args.value(QStringLiteral("funcname")).toString(), args, callback);
}

void BridgeDispatcher::dispatchRequest(const QString& funcname, QVariantMap args,
                                       BridgeCallback callback) const
{
    const auto command = commands_.constFind(funcname);
    if (command == commands_.constEnd())
        return;
    if (!bridge::hasMembers(args, command->required))
        return;
    command->handler(funcname, args, callback);
}
