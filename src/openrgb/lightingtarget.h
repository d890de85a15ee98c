#pragma once
// What the lighting server drives: the connected keyboards and the one way to change their
// lighting. The program's owner implements it over the device library and the page, so a
// client's change takes the same road as the user's.

#include "openrgb/keyboardlighting.h"

#include <QString>
#include <QVector>

struct ExternalKeyboard {
    QString hardwareId; // stable while the keyboard stays plugged in
    QString name;
    QString vendor;
    QString description;
    QString firmwareVersion;
    QString serial;
    QString location;
    KeyboardLighting lighting;
};

class LightingTarget {
public:
    virtual ~LightingTarget() = default;
    // The keyboards now connected, with the lighting they have now.
    virtual QVector<ExternalKeyboard> keyboards() = 0;
    // Changes the lighting of the keyboard with this hardware id on behalf of the named
    // client; save says the client asked for it to be kept.
    virtual void setLighting(const QString& hardwareId, const KeyboardLighting& lighting,
                             const QString& clientName, bool save) = 0;
};
