#pragma once
// Whether a USB device of a given vendor is plugged in and whether this user may open its HID
// nodes: the usual reason a keyboard that is plugged in does not show up is a hidraw node that
// only root may open, before the program's device access rule is installed.

#include <QString>

namespace platform {

enum class UsbDeviceAccess {
    Absent,     // no USB device of the vendor
    Unreadable, // present, but none of its HID nodes can be opened for reading and writing
    Readable,   // present, and at least one of its HID nodes can be opened
};

// sysRoot and devRoot stand for "/sys" and "/dev" (empty: those); tests point them at fixture
// folders laid out the same way.
UsbDeviceAccess usbDeviceAccess(quint16 vendorId, const QString& sysRoot = QString(),
                                const QString& devRoot = QString());

} // namespace platform
