/*
 * keyboards() returns the one keyboard built in the constructor, "hid-1", as setLighting leaves
 * it; each setLighting call is appended to `changes`, even for an id matching no keyboard, and its
 * lighting is copied onto every keyboard with that id, so a later keyboards() shows it.
 */
#pragma once
// A keyboard list the tests set, which records every lighting change asked of it.

#include "openrgb/lightingtarget.h"

#include <QVector>

struct LightingChange {
    QString hardwareId;
    KeyboardLighting lighting;
    QString client;
    bool save = false;
};

class FakeLightingTarget : public LightingTarget {
public:
    FakeLightingTarget()
    {
        ExternalKeyboard keyboard;
        keyboard.hardwareId = QStringLiteral("hid-1");
        keyboard.name = QStringLiteral("ZQA300");
        keyboard.vendor = QStringLiteral("ZQA");
        keyboard.description = QStringLiteral("ZQA300 gaming keyboard");
        keyboard.firmwareVersion = QStringLiteral("1.02");
        keyboard.serial = QStringLiteral("SN0001");
        keyboard.location = QStringLiteral("/dev/hidraw0");
        list.append(keyboard);
    }
    QVector<ExternalKeyboard> keyboards() override { return list; }
    void setLighting(const QString& hardwareId, const KeyboardLighting& lighting,
                     const QString& client, bool save) override
    {
        changes.append({hardwareId, lighting, client, save});
        for (ExternalKeyboard& keyboard : list) {
            if (keyboard.hardwareId == hardwareId)
                keyboard.lighting = lighting;
        }
    }
    // Public so a test can take a keyboard straight from it, as the controller test does with
    // list.first().
    QVector<ExternalKeyboard> list;
    QVector<LightingChange> changes;
};
