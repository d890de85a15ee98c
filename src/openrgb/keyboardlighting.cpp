/*
 * Converts the keyboard's lighting between its 8-byte property block, a JSON object for the page,
 * and a copy with every field in range. fromBlock, toBlock and toJson all go through clamped(), so
 * the values read from the keyboard, written to it or shown on the page are never out of range,
 * whatever the fields held before.
 */
#include "openrgb/keyboardlighting.h"

#include <QString>

#include <algorithm>

namespace {
// Indexed by the Effect values 0 to 5, so kEffectCount must stay equal to this list's length.
const char* const kEffectNames[] = {"off", "static", "breathing", "wave", "reactive", "spectrum"};
constexpr int kEffectCount = 6;
} // namespace

KeyboardLighting KeyboardLighting::fromBlock(const QByteArray& bytes)
{
    KeyboardLighting lighting;
    if (bytes.size() < kBlockSize)
        return lighting;
    const auto byte = [&bytes](int i) { return static_cast<quint8>(bytes.at(i)); };
    // An effect byte of 6 or more reads as Wave. Brightness and speed are left to clamped(), so a
    // brightness byte of 200 becomes 100 and a speed byte of 0 becomes 1.
    lighting.effect = byte(0) < kEffectCount ? byte(0) : Wave;
    lighting.brightness = byte(1);
    lighting.speed = byte(2);
    lighting.red = byte(3);
    lighting.green = byte(4);
    lighting.blue = byte(5);
    return lighting.clamped();
}

KeyboardLighting KeyboardLighting::clamped() const
{
    KeyboardLighting result = *this;
    if (result.effect < 0 || result.effect >= kEffectCount)
        result.effect = Wave;
    result.brightness = std::clamp(result.brightness, 0, kMaxBrightness);
    result.speed = std::clamp(result.speed, kMinSpeed, kMaxSpeed);
    return result;
}

QByteArray KeyboardLighting::toBlock() const
{
    const KeyboardLighting l = clamped();
    // Bytes 6 and 7 of the block are always written as zero.
    QByteArray block(kBlockSize, '\0');
    block[0] = static_cast<char>(l.effect);
    block[1] = static_cast<char>(l.brightness);
    block[2] = static_cast<char>(l.speed);
    block[3] = static_cast<char>(l.red);
    block[4] = static_cast<char>(l.green);
    block[5] = static_cast<char>(l.blue);
    return block;
}

QString KeyboardLighting::effectName(int effect)
{
    return effect >= 0 && effect < kEffectCount ? QString::fromLatin1(kEffectNames[effect])
                                                : QString::fromLatin1(kEffectNames[Wave]);
}

QJsonObject KeyboardLighting::toJson() const
{
    const KeyboardLighting l = clamped();
    // Each colour byte becomes two lowercase hex digits, padded with zero, so the default 0xd2,
    // 0x30, 0x2c gives "#d2302c".
    return {{QStringLiteral("effect"), effectName(l.effect)},
            {QStringLiteral("brightness"), l.brightness},
            {QStringLiteral("speed"), l.speed},
            {QStringLiteral("color"), QStringLiteral("#%1%2%3")
                                          .arg(l.red, 2, 16, QLatin1Char('0'))
                                          .arg(l.green, 2, 16, QLatin1Char('0'))
                                          .arg(l.blue, 2, 16, QLatin1Char('0'))}};
}

bool KeyboardLighting::operator==(const KeyboardLighting& o) const
{
    return effect == o.effect && brightness == o.brightness && speed == o.speed && red == o.red &&
           green == o.green && blue == o.blue;
}
