#include "simruntimeinfo.h"

QJsonObject SimRuntimeInfo::toJson() const
{
    return QJsonObject{{QStringLiteral("mode"),
                        updateMode ? QStringLiteral("update") : QStringLiteral("normal")},
                       {QStringLiteral("lastNotify"), lastNotify}};
}

SimRuntimeInfo SimRuntimeInfo::fromJson(const QJsonObject& json)
{
    SimRuntimeInfo info;
    info.updateMode = json.value(QStringLiteral("mode")).toString() == QLatin1String("update");
    info.lastNotify = json.value(QStringLiteral("lastNotify")).toInt(-1);
    return info;
}
