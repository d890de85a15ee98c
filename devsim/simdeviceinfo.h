#pragma once
// What the control tool decides about one simulated keyboard: its record texts and whether it
// is plugged in. Stored as device.json in the keyboard's folder of the state folder.

#include <QJsonObject>
#include <QString>

#include <cstdint>

struct SimDeviceInfo {
    QString name; // folder name and handle for devsim-ctl
    QString DeviceID;
    QString Version;
    QString SN;
    QString MASK;
    QString HardwareID;
    QString DevicePath;
    bool present = true;

    // A new keyboard: DeviceID is the name; index numbers the serial.
    static SimDeviceInfo defaults(const QString& name, int index);
    // Names become folder names: letters, digits, '.', '_' and '-', at most 32, not "." or "..".
    static bool isValidName(const QString& name);

    // Sets DeviceID, Version, SN, MASK, HardwareID or DevicePath; false for another field.
    bool setField(const QString& field, const QString& value);
    // Empty when every text fits its record field, otherwise what does not fit.
    QString validationError() const;

    QJsonObject toJson() const;
    static SimDeviceInfo fromJson(const QString& name, const QJsonObject& json);

    // Writes the 2105-byte device record (zeroed first); over-long texts are cut to the field.
    void writeRecord(uint8_t* record) const;
};
