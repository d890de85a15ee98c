#pragma once
// The simulated device library: the keyboards of one state folder, the registered callbacks,
// and a thread of its own that picks up devsim-ctl's commands, brings keyboards into
// firmware-update mode after their delay and raises device events and data reports.
// Every entry point takes the lock; callbacks are called without it. The thread sleeps until a
// command arrives, an entry point changes a keyboard's mode or a delayed change is due.

#include "device/libdc_abi.h"
#include "inboxwatch.h"
#include "simkeyboard.h"
#include "simstatefolder.h"

#include <QString>

#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class Simulator {
public:
    static Simulator& instance();
    ~Simulator();

    int32_t devices(const DcDeviceFilter& filter, uint8_t* deviceList, int32_t listSize);
    int32_t setEventCallback(DcDeviceEventCallback* callback);
    int32_t setDataCallback(const char16_t* hardwareId, int32_t productCode,
                            DcDeviceDataCallback* callback);
    int32_t deviceExist(const char16_t* hardwareId);
    int32_t reset(const char16_t* hardwareId, int32_t productCode, uint16_t value,
                  uint8_t* output);

    using KeyboardCall = std::function<int32_t(SimKeyboard&)>;
    // Runs call on the plugged-in keyboard in normal mode with this hardware id.
    int32_t withKeyboard(const char16_t* hardwareId, int32_t productCode,
                         const KeyboardCall& call);
    // Runs call on the keyboard that shows up under the update-mode path.
    int32_t withUpdateModeKeyboard(const char16_t* devicePath, int32_t productCode,
                                   const KeyboardCall& call);

    // Device event values: arrival and removal.
    static constexpr uint32_t DeviceArrival = 0x8000;
    static constexpr uint32_t DeviceRemoval = 0x8004;
    // A keyboard reports each change on all of its interfaces.
    static constexpr int EventsPerChange = 5;

private:
    struct Callback {
        bool isEvent = true;
        uint32_t event = 0;
        std::array<uint8_t, 8> report{};
    };

    Simulator();
    void run();
    void applyCommand(const QString& command, std::vector<Callback>& callbacks);
    void raiseKeyData(const QString& name, const QByteArray& report,
                      std::vector<Callback>& callbacks);
    void reloadDevices();
    void collectVisibilityChanges(std::vector<Callback>& callbacks);
    std::optional<SimKeyboard::Clock::time_point> nextVisibilityChange() const;
    void deliver(const std::vector<Callback>& callbacks, DcDeviceEventCallback* onEvent,
                 DcDeviceDataCallback* onData) const;
    SimKeyboard* findNormal(const QString& hardwareId);
    SimKeyboard* findUpdateMode();
    static QString libraryDir();

    std::mutex mutex;
    bool stopping = false;
    SimStateFolder folder;
    InboxWatch inbox;
    int updateDelayMs = SimStateFolder::DefaultUpdateDelayMs;
    std::map<QString, SimKeyboard> keyboards;
    std::map<QString, SimKeyboard::Visibility> lastVisibility;
    DcDeviceEventCallback* eventCallback = nullptr;
    DcDeviceDataCallback* dataCallback = nullptr;
    QString dataHardwareId;
    std::thread worker;
};
