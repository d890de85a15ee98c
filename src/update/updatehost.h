#pragma once
// What the update check and its dialog need from the application: the main window's place,
// the keyboard to flash, the client configuration and the package key. The shell implements
// it over the application object; tests pass a small fake.
#include <QByteArray>
#include <QRect>
#include <QString>

struct LibdcEntryPoints;

class UpdateHost
{
public:
    virtual ~UpdateHost() = default;

    // The main window's frame geometry; a null rectangle when there is no main window.
    virtual QRect mainWindowGeometry() const = 0;
    // The hardware id of the first present keyboard; empty when none is present.
    virtual QString firstHardwareId() const = 0;
    // The firmware version the first present keyboard reports of itself (its device-list
    // record); empty when none is present.
    virtual QString firstFirmwareVersion() const = 0;
    // The device library's entry points; null without a device binding.
    virtual const LibdcEntryPoints* deviceEntryPoints() const = 0;

    // The client configuration: a setting, and the whole text with its write-back.
    virtual QString confValue(const QString& name) const = 0;
    virtual QString confText() const = 0;
    virtual void setConfText(const QString& text) = 0;
    // False when the text could not be written.
    virtual bool writeConfText() = 0;

    // The public key that packages must be signed with.
    virtual QByteArray packageKey() const = 0;

    // A page package was installed: the running page is reloaded, so it neither keeps running
    // the old scripts nor writes back what it read before.
    virtual void pagePackageInstalled() {}
};
