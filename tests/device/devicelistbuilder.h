#pragma once
// Builds device lists in the library's layout from entries, for tests of the decoders.

#include "device/deviceentry.h"

#include <QByteArray>
#include <QVector>

class DeviceListBuilder {
public:
    // A 42102-byte list holding the entries, its count field set to their number.
    static QByteArray build(const QVector<DeviceEntry>& entries);
    // Writes the raw bytes of one field of record index (no NUL added).
    static void putBytes(QByteArray& list, int index, int offset, const QByteArray& bytes);
    static void putUtf16(QByteArray& list, int index, int offset, const QString& text);
    static void setCount(QByteArray& list, int count);
};
