#pragma once
// The device library's binary interface: the 18 entry points of libdc with C linkage, their
// buffers and their callbacks. The binding (devices_handler) resolves these names at run
// time; the keyboard simulator in devsim/ implements them. Both include this header, so an
// argument list that drifts apart fails to compile in the simulator.
//
// Texts are NUL-terminated UTF-16 (char16_t) so that buffers and arguments have the same
// layout as on Windows. Integers are little-endian. Every call that addresses a device starts
// with the "common" arguments: hardware id, an empty text, the product code.

#include <cstddef>
#include <cstdint>

#ifndef LIBDC_API
#define LIBDC_API
#endif

namespace libdc {

constexpr int32_t ProductCode = 0x1016;

// Device list filled by dcDevices: a 16-bit count, then up to 20 records.
constexpr int MaxDevices = 20;
constexpr int DeviceRecordSize = 2105;
constexpr int DeviceListHeaderSize = 2;
constexpr int DeviceListSize = DeviceListHeaderSize + MaxDevices * DeviceRecordSize; // 42102

// Fields of one device record: offset and size in bytes.
constexpr int DeviceIdOffset = 0, DeviceIdSize = 40;          // UTF-8, NUL within the field
constexpr int VersionOffset = 40, VersionSize = 17;           // UTF-8
constexpr int SerialOffset = 57, SerialSize = 14;             // UTF-8 ("SN")
constexpr int MaskOffset = 71, MaskSize = 2;                  // UTF-8 ("MASK")
constexpr int DevicePathOffset = 1085, DevicePathSize = 510;  // UTF-16, at most 254 units
constexpr int HardwareIdOffset = 1595, HardwareIdSize = 510;  // UTF-16, at most 254 units

// Blocks of the property, memory and firmware calls.
constexpr int DataBlockSize = 2048;
constexpr int RomBlockMaxLength = 2000;

// Device-class filter words of the keyboard.
constexpr uint32_t KeyboardClassPrimary = 0xFFA00001u;
constexpr uint32_t KeyboardClassSecondary = 0xFFAA0001u;

// Fixed path of a keyboard that restarted into firmware-update mode.
constexpr char16_t UpdateModeDevicePath[] = u"HID\\Vid_04d9&Pid_b0d2";

} // namespace libdc

extern "C" {

// Device-class filter, passed by value: 20 words, unused ones 0.
struct DcDeviceFilter {
    uint32_t words[20];
};

// Device event: one 32-bit value; returns non-zero (true).
typedef int32_t (*DcDeviceEventCallback)(uint32_t event);
// Data report: the address of a pointer to 8 report bytes; returns non-zero (true).
typedef int32_t (*DcDeviceDataCallback)(const uint8_t* const* report);

// Enumeration and callbacks. A callback is registered by the address of a variable that holds
// the callback, so the caller can change or clear it later without another call.
LIBDC_API int32_t dcDevices(DcDeviceFilter filter, uint8_t* deviceList, int32_t listSize);
LIBDC_API int32_t dcOnDeviceEvent(DcDeviceEventCallback* eventCallback);
LIBDC_API int32_t dconDeviceData(const char16_t* hardwareId, const char16_t* devicePath,
                                 int32_t productCode, DcDeviceDataCallback* dataCallback);

// Properties and memory. Results: 0 = success.
LIBDC_API int32_t dcReadProp(const char16_t* hardwareId, const char16_t* extra,
                             int32_t productCode, uint8_t* buffer, int32_t size,
                             int32_t propertyId);
LIBDC_API int32_t dcWriteProp(const char16_t* hardwareId, const char16_t* extra,
                              int32_t productCode, const uint8_t* buffer, int32_t size,
                              int32_t propertyId);
LIBDC_API int32_t dcRead(const char16_t* hardwareId, const char16_t* extra, int32_t productCode,
                         uint8_t* buffer, int32_t size, int32_t address);
LIBDC_API int32_t dcWrite(const char16_t* hardwareId, const char16_t* extra, int32_t productCode,
                          const uint8_t* buffer, int32_t size, int32_t address);

// Notifications and reset: a 16-bit value, a one-byte output, and a trailing 0.
LIBDC_API int32_t dcNotify(const char16_t* hardwareId, const char16_t* extra,
                           int32_t productCode, uint16_t value, uint8_t* output,
                           int32_t reserved);
LIBDC_API int32_t dcReset(const char16_t* hardwareId, const char16_t* extra, int32_t productCode,
                          uint16_t value, uint8_t* output, int32_t reserved);

// Presence: 0 when a device with this hardware id (or the update-mode path) is present.
LIBDC_API int32_t dcDeviceExist(const char16_t* hardwareId);

// Firmware update, addressed by the update-mode path.
LIBDC_API int32_t dcEraseRom(const char16_t* hardwareId, const char16_t* extra,
                             int32_t productCode);
LIBDC_API int32_t dcFinishUpdateRom(const char16_t* hardwareId, const char16_t* extra,
                                    int32_t productCode);
LIBDC_API int32_t dcCheckRom(const char16_t* hardwareId, const char16_t* extra,
                             int32_t productCode, uint32_t length, uint32_t checkValue);
LIBDC_API int32_t dcBornRom(const char16_t* hardwareId, const char16_t* extra,
                            int32_t productCode, const uint8_t* block, int32_t validLength,
                            int32_t position);
// Only its presence is looked at: it tells that the library can restart a keyboard into
// firmware-update mode.
LIBDC_API int32_t dcRebootRom(void);

// Part of the library's interface but not called by the program.
LIBDC_API int32_t dcAsk(const char16_t* hardwareId, const char16_t* extra, int32_t productCode,
                        uint8_t* buffer, int32_t size);
LIBDC_API int32_t dcScriptOut(const char16_t* hardwareId, const char16_t* extra,
                              int32_t productCode, const uint8_t* script, int32_t size);
LIBDC_API int32_t dcIDWrite(const char16_t* hardwareId, const char16_t* extra,
                            int32_t productCode, const uint8_t* id, int32_t size);

} // extern "C"
