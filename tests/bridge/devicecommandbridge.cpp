/*
 * A test helper that drives the registered device commands through a dispatcher and flattens their
 * answers into one string for comparison.
 */
#include "devicecommandbridge.h"

#include "recordingcallback.h"

#include "bridge/devicecommands.h"

#include <QJsonDocument>
#include <QJsonObject>

DeviceCommandBridge::DeviceCommandBridge(devices_handler* device, const QString& confText)
    : device(device)
    , confText(confText)
{
    // The context lambdas read device and confText through this when a command runs, not when it
    // is registered.
    registerDeviceCommands(dispatcher, DeviceCommandContext{[this] { return this->device; },
                                                            [this] { return this->confText; }});
}

QString DeviceCommandBridge::ask(const QString& requestText) const
{
    CefRefPtr<RecordingCallback> callback = new RecordingCallback;
    dispatcher.handleRequest(requestText, callback.get());
    QStringList answers;
    // Successes come before failures whatever order they were given in, for example "ok:x |
    // failed(5):busy", and a failure with code 0 shows no code. Only answers recorded before
    // handleRequest returns are seen.
    for (const QString& success : callback->successes)
        answers << QStringLiteral("ok:") + success;
    for (const auto& failure : callback->failures) {
        const QString code =
            failure.first == 0 ? QString() : QStringLiteral("(%1)").arg(failure.first);
        answers << QStringLiteral("failed%1:%2").arg(code, failure.second);
    }
    return answers.isEmpty() ? QStringLiteral("unanswered") : answers.join(QStringLiteral(" | "));
}

QString DeviceCommandBridge::request(const QString& funcname, const QString& hardwareId,
                                     const QString& members)
{
    QJsonObject object{{QStringLiteral("funcname"), funcname},
                       {QStringLiteral("HardwareID"), hardwareId},
                       {QStringLiteral("DevicePath"), QString()}};
    QJsonParseError error{};
    // members is a JSON fragment without braces, such as "index":2. Its keys are inserted
    // afterwards, so they can replace funcname, HardwareID or DevicePath. A malformed fragment
    // adds nothing beyond the warning.
    const QJsonObject extra =
        QJsonDocument::fromJson(QStringLiteral("{%1}").arg(members).toUtf8(), &error).object();
    if (error.error != QJsonParseError::NoError)
        qWarning("malformed request members in a test: %s", qPrintable(members));
    for (auto it = extra.begin(); it != extra.end(); ++it)
        object.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
