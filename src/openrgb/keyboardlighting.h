#pragma once
// The keyboard's lighting as its 8-byte lighting property holds it: effect, brightness, speed
// and one colour. Values out of the keyboard's ranges are brought into them, so whatever a
// client sends, the keyboard only ever gets bytes it accepts.

#include <QByteArray>
#include <QJsonObject>
#include <QtGlobal>

struct KeyboardLighting {
    enum Effect { Off = 0, Static = 1, Breathing = 2, Wave = 3, Reactive = 4, Spectrum = 5 };
    static constexpr int kPropertyId = 1;
    static constexpr int kBlockSize = 8;
    static constexpr int kMaxBrightness = 100;
    static constexpr int kMinSpeed = 1;
    static constexpr int kMaxSpeed = 5;

    int effect = Wave;
    int brightness = 80;
    int speed = 3;
    quint8 red = 0xd2;
    quint8 green = 0x30;
    quint8 blue = 0x2c;

    // From the property's bytes; fields out of range are clamped (an unknown effect reads as
    // the default). Fewer than kBlockSize bytes give the defaults.
    static KeyboardLighting fromBlock(const QByteArray& bytes);
    QByteArray toBlock() const;
    // The same values with every field in range.
    KeyboardLighting clamped() const;
    // The effect's name as the page's profile document writes it ("static", "wave", …).
    static QString effectName(int effect);
    // {"effect": "breathing", "brightness": 80, "speed": 3, "color": "#ff0000"}
    QJsonObject toJson() const;

    bool operator==(const KeyboardLighting& other) const;
    bool operator!=(const KeyboardLighting& other) const { return !(*this == other); }
};
