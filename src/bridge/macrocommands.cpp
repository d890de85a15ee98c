#include "macrocommands.h"

#include "bridge/bridgedispatcher.h"
#include "bridge/macrorecorder.h"

void registerMacroCommands(BridgeDispatcher& dispatcher, MacroRecorder& recorder)
{
    MacroRecorder* target = &recorder;
    dispatcher.add(QStringLiteral("startRecord"), {},
                   [target](const QString&, const QVariantMap&, BridgeCallback callback) {
                       const QString answer = target->startRecord();
                       // A recording that sees no key must not look like one to the user.
                       if (!target->isRecording())
                           bridge::answerFailure(callback, target->startFailure());
                       else
                           bridge::answerSuccess(callback, answer);
                   });
    dispatcher.add(QStringLiteral("stopRecord"), {},
                   [target](const QString&, const QVariantMap&, BridgeCallback callback) {
                       bridge::answerSuccess(callback, target->stopRecord());
                   });
}
