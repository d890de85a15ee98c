/*
 * Writes a keyboard as an OpenRGB controller description and turns clients' mode and LED packets
 * back into KeyboardLighting values. The kModes table serves both directions: a mode's position in
 * it is the index sent to clients and received from them, and its flags decide which fields are
 * written and which received fields are taken. Fields that later protocol versions added are
 * written or read only when the protocol argument reaches that version, so the byte layout on both
 * sides depends on it.
 */
#include "openrgb/openrgbcontroller.h"

#include "openrgb/openrgbwire.h"

#include <algorithm>

namespace openrgb {

namespace {

// Mode flags and colour modes of the protocol.
enum ModeFlag : quint32 {
    HasSpeed = 1u << 0,
    HasBrightness = 1u << 4,
    HasPerLedColor = 1u << 5,
    HasModeSpecificColor = 1u << 6,
    ManualSave = 1u << 8,
};
enum ColorMode : quint32 { ColorNone = 0, ColorPerLed = 1, ColorModeSpecific = 2 };
constexpr qint32 kDeviceTypeKeyboard = 5;
constexpr qint32 kZoneTypeSingle = 0;

struct ModeInfo {
    const char* name;
    int effect;
    quint32 flags;
    quint32 colorMode;
};

// The array position is the mode index, from Static at 0 to Off at 5. modeIndexOf and modeUpdate
// both index this array, so reordering it changes the indices clients see and send.
const ModeInfo kModes[] = {
    {"Static", KeyboardLighting::Static, HasBrightness | HasPerLedColor | HasModeSpecificColor | ManualSave,
     ColorModeSpecific},
    {"Breathing", KeyboardLighting::Breathing, HasSpeed | HasBrightness | HasModeSpecificColor | ManualSave,
     ColorModeSpecific},
    {"Wave", KeyboardLighting::Wave, HasSpeed | HasBrightness | ManualSave, ColorNone},
    {"Reactive", KeyboardLighting::Reactive, HasSpeed | HasBrightness | HasModeSpecificColor | ManualSave,
     ColorModeSpecific},
    {"Spectrum Cycle", KeyboardLighting::Spectrum, HasSpeed | HasBrightness | ManualSave, ColorNone},
    {"Off", KeyboardLighting::Off, ManualSave, ColorNone},
};
constexpr int kModeCount = int(sizeof(kModes) / sizeof(kModes[0]));

Color colorOf(const KeyboardLighting& l)
{
    return Color{l.red, l.green, l.blue};
}

void setColor(KeyboardLighting& l, const Color& c)
{
    l.red = c.red;
    l.green = c.green;
    l.blue = c.blue;
}

// Writes one mode in the protocol's field order. Modes with speed report a range of 1 to 5, and
// modes with brightness 0 to 100; other modes write zeros. Colour-taking modes report exactly one
// colour and carry the current one. For example, Wave at protocol 3 writes the brightness range
// but no colour.
void writeMode(Writer& out, const ModeInfo& mode, const KeyboardLighting& lighting, quint32 protocol)
{
    const bool speed = mode.flags & HasSpeed;
    const bool brightness = mode.flags & HasBrightness;
    const bool colored = mode.colorMode == ColorModeSpecific;
    out.string(QString::fromLatin1(mode.name));
    out.i32(mode.effect);
    out.u32(mode.flags);
    out.u32(speed ? KeyboardLighting::kMinSpeed : 0);
    out.u32(speed ? KeyboardLighting::kMaxSpeed : 0);
    // The brightness minimum and maximum are fields only from protocol 3 on.
    if (protocol >= 3) {
        out.u32(0);
        out.u32(brightness ? KeyboardLighting::kMaxBrightness : 0);
    }
    // Minimum and maximum colour count.
    out.u32(colored ? 1 : 0);
    out.u32(colored ? 1 : 0);
    out.u32(speed ? lighting.speed : 0);
    if (protocol >= 3)
        out.u32(brightness ? lighting.brightness : 0);
    out.u32(0); // direction
    out.u32(mode.colorMode);
    out.u16(colored ? 1 : 0);
    if (colored)
        out.color(colorOf(lighting));
}

// The one zone holds exactly one LED and no matrix. The segment count is written only from
// protocol 4, and the zone flags only from protocol 5.
void writeZone(Writer& out, quint32 protocol)
{
    out.string(QStringLiteral("Keyboard"));
    out.i32(kZoneTypeSingle);
    out.u32(1); // LEDs: at least, at most, now
    out.u32(1);
    out.u32(1);
    out.u16(0); // no matrix map
    if (protocol >= 4)
        out.u16(0); // no segments
    if (protocol >= 5)
        out.u32(0); // zone flags
}

} // namespace

int Controller::modeCount()
{
    return kModeCount;
}

// Every Effect value appears in kModes, so the fallback to index 0 (Static) is reached only for a
// value outside the enum.
int Controller::modeIndexOf(int effect)
{
    for (int i = 0; i < kModeCount; ++i) {
        if (kModes[i].effect == effect)
            return i;
    }
    return 0;
}

// The lighting is clamped first, so the active mode index and the values written are in range. The
// order is: type, name, vendor (protocol 1 and later), description, firmware, serial, location,
// the modes with the active index, one zone, one LED named Backlight, and the LED's colour list.
QByteArray Controller::description(const ExternalKeyboard& keyboard, quint32 protocol)
{
    const KeyboardLighting lighting = keyboard.lighting.clamped();
    Writer out;
    out.i32(kDeviceTypeKeyboard);
    out.string(keyboard.name);
    if (protocol >= 1)
        out.string(keyboard.vendor);
    out.string(keyboard.description);
    out.string(keyboard.firmwareVersion);
    out.string(keyboard.serial);
    out.string(keyboard.location);
    out.u16(kModeCount);
    out.i32(modeIndexOf(lighting.effect));
    for (const ModeInfo& mode : kModes)
        writeMode(out, mode, lighting, protocol);
    // Zone count.
    out.u16(1);
    writeZone(out, protocol);
    // LED count, followed by the LED's name and value.
    out.u16(1);
    out.string(QStringLiteral("Backlight"));
    out.u32(0); // LED value
    // One colour: the LED shows the lighting's colour.
    out.u16(1);
    out.color(colorOf(lighting));
    if (protocol >= 5) {
        out.u16(0); // alternative LED names
        out.u32(0); // controller flags
    }
    return out.sizedBlock();
}

// Every field is read in order, even the unused ones, so that speed, brightness and colour are
// read from their right offsets. in.ok() is checked once after all the reads. An index outside 0
// to 5 also gives nothing.
std::optional<KeyboardLighting> Controller::modeUpdate(const QByteArray& data, quint32 protocol,
                                                       const KeyboardLighting& current)
{
    Reader in(data);
    in.u32(); // block size: the packet's own size is the one that counts
    const qint32 index = in.i32();
    in.string(); // name
    in.i32();    // value
    in.u32();    // flags: the mode's own flags decide what is taken
    in.u32();    // speed range
    in.u32();
    if (protocol >= 3) {
        in.u32(); // brightness range
        in.u32();
    }
    in.u32(); // colour count range
    in.u32();
    const quint32 speed = in.u32();
    const quint32 brightness = protocol >= 3 ? in.u32() : 0;
    in.u32(); // direction
    const quint32 colorMode = in.u32();
    const int colorCount = in.u16();
    const Color first = colorCount > 0 ? in.color() : Color();
    if (!in.ok() || index < 0 || index >= kModeCount)
        return std::nullopt;

    // The table's flags for the mode decide what changes, not the flags the client sent. Choosing
    // Wave with a colour keeps the current colour, and a speed of 9 becomes 5 (clamped() then
    // raises 0 to 1).
    const ModeInfo& mode = kModes[index];
    KeyboardLighting result = current;
    result.effect = mode.effect;
    if (mode.flags & HasSpeed)
        result.speed = int(std::min<quint32>(speed, KeyboardLighting::kMaxSpeed));
    // Below protocol 3 the packet has no brightness, so the current brightness is kept.
    if ((mode.flags & HasBrightness) && protocol >= 3)
        result.brightness = int(std::min<quint32>(brightness, KeyboardLighting::kMaxBrightness));
    if (mode.colorMode == ColorModeSpecific && colorMode == ColorModeSpecific && colorCount > 0)
        setColor(result, first);
    return result.clamped();
}

// UpdateSingleLed carries an LED index and then a colour. The other two packets carry a block
// size, a zone index that must be 0 (UpdateZoneLeds only), a colour count and the colours. Only
// the first colour is taken, because the keyboard has one LED.
std::optional<KeyboardLighting> Controller::ledUpdate(quint32 packetId, const QByteArray& data,
                                                      const KeyboardLighting& current)
{
    Reader in(data);
    Color first;
    int count = 0;
    if (packetId == UpdateSingleLed) {
        // A nonzero LED index leaves count at 0, and the check below then rejects the packet.
        count = in.i32() == 0 ? 1 : 0;
        first = in.color();
    } else {
        in.u32(); // block size
        if (packetId == UpdateZoneLeds && in.u32() != 0)
            return std::nullopt;
        count = in.u16();
        if (count > 0)
            first = in.color();
    }
    if (!in.ok() || count == 0)
        return std::nullopt;
    KeyboardLighting result = current;
    setColor(result, first);
    return result.clamped();
}

} // namespace openrgb
