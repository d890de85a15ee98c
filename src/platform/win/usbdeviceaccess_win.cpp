#include "platform/usbdeviceaccess.h"

namespace platform {

// Windows gives every user access to HID devices; whether one is present is the device
// library's own answer.
UsbDeviceAccess usbDeviceAccess(quint16, const QString&, const QString&)
{
    return UsbDeviceAccess::Absent;
}

} // namespace platform
