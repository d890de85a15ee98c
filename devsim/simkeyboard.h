#pragma once
// One simulated keyboard inside the library: record texts, mode, 64 KiB of memory,
// properties by id and the firmware being written. Changes are saved to its folder at once.
// Results follow the library's convention: 0 = success.

#include "simdeviceinfo.h"
#include "simruntimeinfo.h"
#include "simwritecounts.h"

#include <QByteArray>
#include <QMap>

#include <chrono>
#include <cstdint>
#include <optional>

class SimStateFolder;

class SimKeyboard {
public:
    using Clock = std::chrono::steady_clock;

    enum Result : int32_t { Ok = 0, NoDevice = 1, BadArgument = 2, WrongState = 3 };
    enum class Visibility { None, Normal, UpdateMode };

    static constexpr int MemorySize = 64 * 1024;
    static constexpr int FirmwareCapacity = 67170 - 264;

    SimKeyboard() = default;
    SimKeyboard(const SimStateFolder& folder, const SimDeviceInfo& info);

    const SimDeviceInfo& info() const { return deviceInfo; }
    // The record the library reports: info() with the version of the finished firmware.
    SimDeviceInfo reportedInfo() const;
    void setInfo(const SimDeviceInfo& info) { deviceInfo = info; }
    const SimRuntimeInfo& runtime() const { return runtimeInfo; }
    Visibility visibility(Clock::time_point now) const;
    // When the visibility changes by itself after now (entering update mode after the delay).
    std::optional<Clock::time_point> pendingVisibilityChange(Clock::time_point now) const;

    // Reads memory and properties from the folder again: a keyboard plugged back in holds what
    // was stored for it meanwhile (changed by another computer), not what it held before.
    void reloadStoredData();

    int32_t readMemory(uint8_t* buffer, int32_t size, int32_t address) const;
    int32_t writeMemory(const uint8_t* buffer, int32_t size, int32_t address);
    int32_t readProperty(uint8_t* buffer, int32_t size, int32_t propertyId) const;
    int32_t writeProperty(const uint8_t* buffer, int32_t size, int32_t propertyId);
    void notify(uint16_t value);

    // Firmware update: reset into update mode (visible after the delay), erase, write blocks,
    // check the CRC-32 of the written data, finish back into normal mode. Firmware data that
    // starts with "VERSION=" announces the version up to the first NUL or line end.
    int32_t enterUpdateMode(Clock::time_point visibleAt);
    int32_t eraseFirmware();
    int32_t writeFirmware(const uint8_t* block, int32_t length, int32_t position);
    int32_t checkFirmware(uint32_t length, uint32_t checkValue);
    int32_t finishUpdate();

private:
    void loadStoredData();
    void saveRuntime() const;
    void saveWriteCounts() const;
    bool folderExists() const;

    const SimStateFolder* folder = nullptr;
    SimDeviceInfo deviceInfo;
    SimRuntimeInfo runtimeInfo;
    QByteArray memory;
    QMap<int, QByteArray> properties;
    SimWriteCounts writeCounts;
    QByteArray firmware;
    bool firmwareErased = false;
    int blocksSinceErase = 0;
    uint32_t verifiedLength = 0;
    bool firmwareVerified = false;
    Clock::time_point updateVisibleAt{};
};
