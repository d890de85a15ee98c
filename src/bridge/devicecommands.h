#pragma once
// The page's device commands: the keyboard list, properties by id, memory by address,
// notifications, and the macro-area commands built on memory reads and writes.
//
// Every transfer goes through one 2048-byte block. A PARAMSIZE outside 0..2048 is refused
// before the device library is called: commands with a failure text answer it, the reads
// answer an empty byte list, and isPropEmpty answers "false" (a place nobody looked at is
// never reported free).

#include <QString>

#include <functional>

class BridgeDispatcher;
class devices_handler;

// What the device commands need from the application, asked again for every request.
struct DeviceCommandContext {
    // The application's device binding; null (or unset) when there is no application object.
    std::function<devices_handler*()> devicesHandler;
    // The client configuration text, source of the product descriptions of getDevicesList.
    std::function<QString()> confText;
};

void registerDeviceCommands(BridgeDispatcher& dispatcher, DeviceCommandContext context);
