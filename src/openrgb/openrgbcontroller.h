#pragma once
// One keyboard as an OpenRGB controller: its description block for a protocol version, and
// the lighting a client's mode or colour packet asks for. The keyboard's effects are the
// controller's modes (in this order): Static, Breathing, Wave, Reactive, Spectrum Cycle, Off;
// it has one zone with one LED, whose colour is the colour of the effects that use one.

#include "openrgb/keyboardlighting.h"
#include "openrgb/lightingtarget.h"

#include <QByteArray>

#include <optional>

namespace openrgb {

// Versions 0 to this one are served: 1 added the vendor, 3 the brightness of modes, 4 zone
// segments, 5 zone and controller flags and alternative LED names.
constexpr quint32 kNewestProtocol = 5;

enum PacketId : quint32 {
    RequestControllerCount = 0,
    RequestControllerData = 1,
    RequestProtocolVersion = 40,
    SetClientName = 50,
    DeviceListUpdated = 100,
    RequestProfileList = 150,
    RequestPluginList = 200,
    UpdateLeds = 1050,
    UpdateZoneLeds = 1051,
    UpdateSingleLed = 1052,
    SetCustomMode = 1100,
    UpdateMode = 1101,
    SaveMode = 1102,
};

class Controller {
public:
    static int modeCount();
    // The mode index showing this effect.
    static int modeIndexOf(int effect);
    // The device data block (behind its 32-bit size) for the given protocol version.
    static QByteArray description(const ExternalKeyboard& keyboard, quint32 protocol);
    // The lighting an UpdateMode or SaveMode packet's data asks for, starting from current;
    // nothing for malformed data or a mode the keyboard does not have.
    static std::optional<KeyboardLighting> modeUpdate(const QByteArray& data, quint32 protocol,
                                                      const KeyboardLighting& current);
    // The lighting an UpdateLEDs, UpdateZoneLEDs or UpdateSingleLED packet asks for: the
    // colour of its first LED. Nothing for malformed data, another zone or LED, or no colour.
    static std::optional<KeyboardLighting> ledUpdate(quint32 packetId, const QByteArray& data,
                                                     const KeyboardLighting& current);
};

} // namespace openrgb
