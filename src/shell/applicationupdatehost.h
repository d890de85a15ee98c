#pragma once
// The update check's view of the application object: main window, first keyboard, device
// library, client configuration and the installed package key.
#include "update/updatehost.h"

class cefApplication;

class ApplicationUpdateHost : public UpdateHost
{
public:
    explicit ApplicationUpdateHost(cefApplication& application);

    QRect mainWindowGeometry() const override;
    QString firstHardwareId() const override;
    QString firstFirmwareVersion() const override;
    const LibdcEntryPoints* deviceEntryPoints() const override;
    QString confValue(const QString& name) const override;
    QString confText() const override;
    void setConfText(const QString& text) override;
    void writeConfText() override;
    QByteArray packageKey() const override;
    void pagePackageInstalled() override;

private:
    cefApplication& application;
};
