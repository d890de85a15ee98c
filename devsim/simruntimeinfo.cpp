/*
 * Converts the keyboard's runtime state to and from the runtime.json object, writing the mode as
 * "update" or "normal".
 */
#include "simruntimeinfo.h"

QJsonObject SimRuntimeInfo::toJson() const
{
    return QJsonObject{{QStringLiteral("mode"),
                        updateMode ? QStringLiteral("update") : QStringLiteral("normal")},
                       {QStringLiteral("lastNotify"), lastNotify},
                       {QStringLiteral("firmwareVersion"), firmwareVersion}};
}

SimRuntimeInfo SimRuntimeInfo::fromJson(const QJsonObject& json)
{
    SimRuntimeInfo info;
    // A mode other than "update", or none at all, means normal mode. A missing lastNotify becomes
    // -1, the field's default.
    info.updateMode = json.value(QStringLiteral("mode")).toString() == QLatin1String("update");
    info.lastNotify = json.value(QStringLiteral("lastNotify")).toInt(-1);
    info.firmwareVersion = json.value(QStringLiteral("firmwareVersion")).toString();
    return info;
}
