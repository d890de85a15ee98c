#pragma once
#include <QByteArray>
#include <QString>

// One file of a package payload. declaredSize normally equals content's length.
struct PackageRecord {
    QString name;  // "<top folder>/<path below it>", "/" separators
    quint32 declaredSize = 0;
    QByteArray content;
};
