#pragma once
// The device commands on a dispatcher of their own, asked with JSON request texts, each
// answer turned into one text that a test can compare.

#include "bridge/bridgedispatcher.h"

#include <QString>

class devices_handler;

class DeviceCommandBridge {
public:
    // device may be null: the commands then run as without an application object.
    explicit DeviceCommandBridge(devices_handler* device, const QString& confText = QString());

    void setConfText(const QString& text) { confText = text; }

    // "ok:<text>" or "failed:<text>" for the one answer (a failure code other than 0 shows as
    // "failed(<code>):<text>"), "unanswered" for none, several answers joined by " | ".
    QString ask(const QString& requestText) const;

    // The request text {"funcname":funcname,"HardwareID":hardwareId,"DevicePath":"",...members}
    // where members is the inside of a JSON object; its members win over the defaults.
    static QString request(const QString& funcname, const QString& hardwareId,
                           const QString& members = QString());

private:
    BridgeDispatcher dispatcher;
    devices_handler* device;
    QString confText;
};
