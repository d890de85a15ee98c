/*
 * Tells whether a USB device of a given vendor is plugged in and, if it is, whether this process
 * may open one of its hidraw nodes, by reading sysfs and checking access on the matching device
 * nodes. usbDeviceAccess first scans every USB device folder for the vendor id. It then walks each
 * hidraw class entry up to its USB device with belongsToVendor and checks the node under the dev
 * root with canOpen. Both roots can be redirected; an empty root means the real /sys or /dev.
 */
#include "platform/usbdeviceaccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

bool hasVendor(const QString& usbDevice, quint16 vendorId)
{
    QFile file(usbDevice + QStringLiteral("/idVendor"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool ok = false;
    // idVendor holds hexadecimal text with a trailing newline; trimming drops the newline, and
    // text that fails to parse counts as another vendor.
    const uint value = file.readAll().trimmed().toUInt(&ok, 16);
    return ok && value == vendorId;
}

// The USB device a hidraw node belongs to is the nearest folder above the node's sysfs folder
// that carries an idVendor file.
bool belongsToVendor(const QString& hidrawClassEntry, const QString& sysRoot, quint16 vendorId)
{
    QString folder = QFileInfo(hidrawClassEntry).canonicalFilePath();
    const QString root = QFileInfo(sysRoot).canonicalFilePath();
    // Canonical paths resolve the class entry's symbolic link into the device tree, and stopping
    // at the sys root bounds the walk, so a node with no USB ancestor ends with false.
    while (!folder.isEmpty() && folder.startsWith(root) && folder != root) {
        if (QFileInfo::exists(folder + QStringLiteral("/idVendor")))
            return hasVendor(folder, vendorId);
        folder = QFileInfo(folder).path();
    }
    return false;
}

// The permission check the device library meets when it opens the node (ACLs included).
bool canOpen(const QString& node)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(node).constData(), R_OK | W_OK, AT_EACCESS) == 0;
}

} // namespace

UsbDeviceAccess usbDeviceAccess(quint16 vendorId, const QString& sysRoot, const QString& devRoot)
{
    const QString sys = sysRoot.isEmpty() ? QStringLiteral("/sys") : sysRoot;
    const QString dev = devRoot.isEmpty() ? QStringLiteral("/dev") : devRoot;

    bool present = false;
    const QString usbDevices = sys + QStringLiteral("/bus/usb/devices");
    for (const QString& name : QDir(usbDevices).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        present = present || hasVendor(usbDevices + QLatin1Char('/') + name, vendorId);
    if (!present)
        return UsbDeviceAccess::Absent;

    const QString hidrawClass = sys + QStringLiteral("/class/hidraw");
    for (const QString& node : QDir(hidrawClass).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (belongsToVendor(hidrawClass + QLatin1Char('/') + node, sys, vendorId) &&
            canOpen(dev + QLatin1Char('/') + node))
            return UsbDeviceAccess::Readable;
    }
    // The device is present, but no node of it can be opened, or no hidraw node leads back to that
    // vendor.
    return UsbDeviceAccess::Unreadable;
}

} // namespace platform
