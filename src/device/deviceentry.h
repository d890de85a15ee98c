#pragma once
// One present device as the application's device table holds it: the six texts of a record
// of the library's device list. Decoding never reads outside the given buffer.

#include <QByteArray>
#include <QString>
#include <QVector>

struct DeviceEntry {
    QString DeviceID;   // UTF-8 fields, up to their first NUL
    QString Version;
    QString SN;
    QString MASK;
    QString DevicePath; // UTF-16 fields, up to their first NUL
    QString HardwareID;

    // Decodes one 2105-byte record.
    static DeviceEntry fromRecord(const char* record);
    // Number of records the list holds: its count, at most 20 and at most what the buffer
    // really contains.
    static int deviceCount(const QByteArray& deviceList);
    // Entries of the list's records, in list order.
    static QVector<DeviceEntry> fromDeviceList(const QByteArray& deviceList);

    bool operator==(const DeviceEntry& other) const;
};
