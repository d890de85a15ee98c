/*
 * Answers the page's "getDesktopSupport" by asking for a fresh DesktopSupport and turning it into
 * a compact JSON object, one member per field.
 */
#include "desktopcommands.h"

#include "bridge/bridgedispatcher.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace desktopcommands {

QString supportAnswer(const DesktopSupport& support)
{
    const QJsonObject answer{
        {QStringLiteral("session"), support.session},
        {QStringLiteral("desktop"), support.desktop},
        {QStringLiteral("desktopName"), support.desktopName},
        {QStringLiteral("closesToTray"), support.closesToTray},
        {QStringLiteral("shortcuts"), support.shortcuts},
        {QStringLiteral("recording"), support.recording},
    };
    // Compact output has no whitespace, e.g. {"closesToTray":true,"desktop":"kde",...}.
    return QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

} // namespace desktopcommands

void registerDesktopCommands(BridgeDispatcher& dispatcher, std::function<DesktopSupport()> support)
{
    dispatcher.add(QStringLiteral("getDesktopSupport"), {},
                   [support = std::move(support)](const QString&, const QVariantMap&,
                                                  BridgeCallback callback) {
                       bridge::answerSuccess(callback, desktopcommands::supportAnswer(support()));
                   });
}
