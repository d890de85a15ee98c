#pragma once
// What the simulated keyboard itself keeps between runs: whether it sits in firmware-update
// mode and the last notification it received. Written only by the library (runtime.json).

#include <QJsonObject>
#include <QString>

struct SimRuntimeInfo {
    bool updateMode = false;
    int lastNotify = -1; // the last 16-bit notification value, -1 before the first
    // The version the last finished firmware announced; empty: the record's own Version.
    QString firmwareVersion;

    QJsonObject toJson() const;
    static SimRuntimeInfo fromJson(const QJsonObject& json);
};
