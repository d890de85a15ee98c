#include "macrocommands.h"

#include "bridge/bridgedispatcher.h"
#include "bridge/macrorecorder.h"

void registerMacroCommands(BridgeDispatcher& dispatcher, MacroRecorder& recorder)
{
    MacroRecorder* target = &recorder;
    dispatcher.add(QStringLiteral("startRecord"), {},
                   [target](const QString&, const QVariantMap&, BridgeCallback callback) {
                       bridge::answerSuccess(callback, target->startRecord());
                   });
    dispatcher.add(QStringLiteral("stopRecord"), {},
                   [target](const QString&, const QVariantMap&, BridgeCallback callback) {
                       bridge::answerSuccess(callback, target->stopRecord());
                   });
}
