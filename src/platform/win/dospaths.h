#pragma once
// Image paths in device form ("\Device\HarddiskVolume3\Games\game.exe") turned into the
// drive-letter form the user sees ("D:\Games\game.exe").

#include <optional>
#include <string>
#include <vector>

namespace platform::win {

struct DriveDevice {
    std::wstring drive;      // "C:"
    std::wstring deviceName; // "\Device\HarddiskVolume1"
};

// The logical drives with the device names QueryDosDeviceW gives them, in drive order; drives
// without a device name are left out.
std::vector<DriveDevice> driveDevices();

// The first drive whose device name, followed by a backslash, begins devicePath; the result is
// that drive, a backslash and the rest of the path. A device name that is only a prefix of the
// path's volume ("...Volume1" against "...Volume10\") does not match. Nothing when no drive does.
std::optional<std::wstring> toDosPath(const std::wstring& devicePath,
                                      const std::vector<DriveDevice>& drives);

} // namespace platform::win
