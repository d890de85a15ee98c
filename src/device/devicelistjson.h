#pragma once
// The device list as the page receives it: a compact JSON array with one object per record,
// the record's six texts and the product description that the client configuration holds for
// its DeviceID (empty texts when it holds none).

#include <QByteArray>
#include <QString>

#include <optional>

class DeviceListJson {
public:
    // The JSON text, or nothing when the configuration text does not parse and at least one
    // device is present. With no devices the answer is "[]" whatever the configuration.
    static std::optional<QString> fromDeviceList(const QByteArray& deviceList,
                                                 const QString& confText);
};
