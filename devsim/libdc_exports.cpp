// The 18 entry points of the simulated device library, each forwarding to the Simulator.

#include "device/libdc_abi.h"
#include "simulator.h"

#include <cstring>

namespace {

Simulator& sim()
{
    return Simulator::instance();
}

} // namespace

extern "C" {

int32_t dcDevices(DcDeviceFilter filter, uint8_t* deviceList, int32_t listSize)
{
    return sim().devices(filter, deviceList, listSize);
}

int32_t dcOnDeviceEvent(DcDeviceEventCallback* eventCallback)
{
    return sim().setEventCallback(eventCallback);
}

// The second string parameter, unnamed here and in the entry points below, is not used. Only
// hardwareId and productCode are passed on, along with the callback.
int32_t dconDeviceData(const char16_t* hardwareId, const char16_t*, int32_t productCode,
                       DcDeviceDataCallback* dataCallback)
{
    return sim().setDataCallback(hardwareId, productCode, dataCallback);
}

int32_t dcReadProp(const char16_t* hardwareId, const char16_t*, int32_t productCode,
                   uint8_t* buffer, int32_t size, int32_t propertyId)
{
    // Size checks happen in SimKeyboard::readProperty: sizes from 0 to 2048 are accepted, and an
    // unknown property id copies nothing.
    return sim().withKeyboard(hardwareId, productCode, [&](SimKeyboard& keyboard) {
        return keyboard.readProperty(buffer, size, propertyId);
    });
}

int32_t dcWriteProp(const char16_t* hardwareId, const char16_t*, int32_t productCode,
                    const uint8_t* buffer, int32_t size, int32_t propertyId)
{
    // The property is replaced by exactly size bytes, counted as a write, and saved to the
    // keyboard's folder when that folder exists.
    return sim().withKeyboard(hardwareId, productCode, [&](SimKeyboard& keyboard) {
        return keyboard.writeProperty(buffer, size, propertyId);
    });
}

int32_t dcRead(const char16_t* hardwareId, const char16_t*, int32_t productCode,
               uint8_t* buffer, int32_t size, int32_t address)
{
    // Memory calls accept at most 2048 bytes and need address plus size to fit inside the 64 KiB
    // memory; anything else returns BadArgument.
    return sim().withKeyboard(hardwareId, productCode, [&](SimKeyboard& keyboard) {
        return keyboard.readMemory(buffer, size, address);
    });
}

int32_t dcWrite(const char16_t* hardwareId, const char16_t*, int32_t productCode,
                const uint8_t* buffer, int32_t size, int32_t address)
{
    return sim().withKeyboard(hardwareId, productCode, [&](SimKeyboard& keyboard) {
        return keyboard.writeMemory(buffer, size, address);
    });
}

int32_t dcNotify(const char16_t* hardwareId, const char16_t*, int32_t productCode,
                 uint16_t value, uint8_t* output, int32_t)
{
    // The value is only recorded as the keyboard's last notification and saved. The output byte,
    // when given, is cleared, and the size argument is ignored.
    return sim().withKeyboard(hardwareId, productCode, [&](SimKeyboard& keyboard) {
        keyboard.notify(value);
        if (output)
            *output = 0;
        return int32_t(SimKeyboard::Ok);
    });
}

int32_t dcReset(const char16_t* hardwareId, const char16_t*, int32_t productCode,
                uint16_t value, uint8_t* output, int32_t)
{
    // Unlike the keyboard calls above, reset is not wrapped in withKeyboard; the Simulator
    // receives value and output itself.
    return sim().reset(hardwareId, productCode, value, output);
}

int32_t dcDeviceExist(const char16_t* hardwareId)
{
    return sim().deviceExist(hardwareId);
}

int32_t dcEraseRom(const char16_t* hardwareId, const char16_t*, int32_t productCode)
{
    // Firmware calls go through withUpdateModeKeyboard. Inside, each SimKeyboard step returns
    // WrongState when the step it depends on has not happened.
    return sim().withUpdateModeKeyboard(hardwareId, productCode, [](SimKeyboard& keyboard) {
        return keyboard.eraseFirmware();
    });
}

int32_t dcFinishUpdateRom(const char16_t* hardwareId, const char16_t*, int32_t productCode)
{
    return sim().withUpdateModeKeyboard(hardwareId, productCode, [](SimKeyboard& keyboard) {
        return keyboard.finishUpdate();
    });
}

int32_t dcCheckRom(const char16_t* hardwareId, const char16_t*, int32_t productCode,
                   uint32_t length, uint32_t checkValue)
{
    return sim().withUpdateModeKeyboard(hardwareId, productCode, [&](SimKeyboard& keyboard) {
        return keyboard.checkFirmware(length, checkValue);
    });
}

int32_t dcBornRom(const char16_t* hardwareId, const char16_t*, int32_t productCode,
                  const uint8_t* block, int32_t validLength, int32_t position)
{
    return sim().withUpdateModeKeyboard(hardwareId, productCode, [&](SimKeyboard& keyboard) {
        // A block holds at most 2000 bytes and must fit inside FirmwareCapacity from position. A
        // configured unplug can make this call return NoDevice.
        return keyboard.writeFirmware(block, validLength, position);
    });
}

int32_t dcRebootRom(void)
{
    // Reports success without touching any keyboard; leaving update mode happens in finishUpdate.
    return SimKeyboard::Ok;
}

int32_t dcAsk(const char16_t* hardwareId, const char16_t*, int32_t productCode,
              uint8_t* buffer, int32_t size)
{
    return sim().withKeyboard(hardwareId, productCode, [&](SimKeyboard&) {
        // Only the arguments are checked. The buffer gets size zero bytes, so a size of 0 succeeds
        // and writes nothing, and a size above DataBlockSize is refused.
        if (!buffer || size < 0 || size > libdc::DataBlockSize)
            return int32_t(SimKeyboard::BadArgument);
        std::memset(buffer, 0, size_t(size));
        return int32_t(SimKeyboard::Ok);
    });
}

int32_t dcScriptOut(const char16_t* hardwareId, const char16_t*, int32_t productCode,
                    const uint8_t*, int32_t)
{
    // The data is accepted and dropped; the result is Ok whenever withKeyboard runs the lambda.
    return sim().withKeyboard(hardwareId, productCode,
                              [](SimKeyboard&) { return int32_t(SimKeyboard::Ok); });
}

int32_t dcIDWrite(const char16_t* hardwareId, const char16_t*, int32_t productCode,
                  const uint8_t*, int32_t)
{
    // Like dcScriptOut, the data is discarded.
    return sim().withKeyboard(hardwareId, productCode,
                              [](SimKeyboard&) { return int32_t(SimKeyboard::Ok); });
}

// Not one of the 18: tells the program that the keyboards it lists are simulated.
LIBDC_API int32_t devsimIsSimulator(void)
{
    return 1;
}

} // extern "C"
