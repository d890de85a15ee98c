/*
 * Adapts the application object to the UpdateHost interface that the update check uses. Most
 * methods forward to cefApplication. The device answers take the first entry of the device table:
 * it is a QMap keyed by device id, so first means the lowest id, and an empty string stands for no
 * device.
 */
#include "shell/applicationupdatehost.h"

#include "device/devices_handler.h"
#include "shell/cefapplication.h"
#include "shell/velk.h"
#include "update/packagesignature.h"

ApplicationUpdateHost::ApplicationUpdateHost(cefApplication& application)
    : application(application)
{
}

QRect ApplicationUpdateHost::mainWindowGeometry() const
{
    // The geometry is null until createMainWindow has made the window.
    return application.mainWindow() ? application.mainWindow()->geometry() : QRect();
}

QString ApplicationUpdateHost::firstHardwareId() const
{
    // The table is taken as a copy each time, so each call sees the latest refreshDevices result.
    const QMap<QString, DeviceEntry> table = application.deviceTable();
    return table.isEmpty() ? QString() : table.first().HardwareID;
}

QString ApplicationUpdateHost::firstFirmwareVersion() const
{
    const QMap<QString, DeviceEntry> table = application.deviceTable();
    return table.isEmpty() ? QString() : table.first().Version;
}

const LibdcEntryPoints* ApplicationUpdateHost::deviceEntryPoints() const
{
    // This goes through the static accessor, which is null until startShell has registered the
    // application, so before that no entry points are given.
    devices_handler* devices = cefApplication::devicesHandler();
    return devices ? &devices->entryPoints() : nullptr;
}

QString ApplicationUpdateHost::confValue(const QString& name) const
{
    return application.confValue(name);
}

QString ApplicationUpdateHost::confText() const
{
    return application.confText();
}

void ApplicationUpdateHost::setConfText(const QString& text)
{
    application.setConfText(text);
}

void ApplicationUpdateHost::writeConfText()
{
    application.writeConfText();
}

QByteArray ApplicationUpdateHost::packageKey() const
{
    // The key is read from its file at each call, not cached.
    return PackageSignature::readKeyFile();
}

void ApplicationUpdateHost::pagePackageInstalled()
{
    // The page is reloaded after its package is installed; without a main window nothing happens.
    if (velk* window = application.mainWindow())
        window->reloadPage();
}
