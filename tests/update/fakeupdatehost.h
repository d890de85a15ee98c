#pragma once
// The application as the update check and dialog see it, held in memory: a main window
// rectangle, a keyboard, a configuration text and the test packages' key.
#include "update/updatehost.h"

#include <QMap>

class FakeUpdateHost : public UpdateHost
{
public:
    QRect mainWindowGeometry() const override { return window; }
    QString firstHardwareId() const override { return hardwareId; }
    QString firstFirmwareVersion() const override { return firmwareVersion; }
    const LibdcEntryPoints* deviceEntryPoints() const override { return entries; }
    QString confValue(const QString& name) const override { return values.value(name); }
    QString confText() const override { return text; }
    void setConfText(const QString& newText) override { text = newText; }
    bool writeConfText() override
    {
        ++writes;
        return true;
    }
    QByteArray packageKey() const override { return key; }
    void pagePackageInstalled() override { ++pageReloads; }

    QRect window;
    QString hardwareId;
    QString firmwareVersion = QStringLiteral("1.0.0");  // what the simulated keyboard reports
    const LibdcEntryPoints* entries = nullptr;
    QMap<QString, QString> values;
    QString text;
    int writes = 0;
    int pageReloads = 0;
    QByteArray key;
};
