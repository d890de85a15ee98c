/*
 * Builds the table of drive letters and their device names, then rewrites device-form paths by
 * matching a device name plus a backslash as a prefix.
 */
#include "platform/win/dospaths.h"

#include <windows.h>

namespace platform::win {
namespace {

std::vector<std::wstring> logicalDriveNames()
{
    // Each drive takes four units ("C:\" and a NUL); when the list does not fit, the call returns
    // the length it needs, and the buffer grows to that plus one before the call repeats.
    std::vector<wchar_t> roots(128);
    for (;;) {
        const DWORD length = GetLogicalDriveStringsW(DWORD(roots.size()), roots.data());
        if (length == 0)
            return {};
        if (length < roots.size())
            break;
        roots.resize(length + 1);
    }
    // Each entry is "C:\" and a NUL; the list ends with an empty entry.
    std::vector<std::wstring> drives;
    for (const wchar_t* root = roots.data(); *root; root += wcslen(root) + 1)
        drives.emplace_back(root, 2);
    return drives;
}

std::optional<std::wstring> deviceNameOf(const std::wstring& drive)
{
    // The answer is a list of names, the current one first.
    wchar_t target[MAX_PATH + 1] = {};
    // Only the first name is kept, since the wstring stops at its NUL; the zeroed extra unit ends
    // the text even when all MAX_PATH units are filled.
    if (QueryDosDeviceW(drive.c_str(), target, MAX_PATH) == 0 || target[0] == L'\0')
        return std::nullopt;
    return std::wstring(target);
}

} // namespace

std::vector<DriveDevice> driveDevices()
{
    std::vector<DriveDevice> devices;
    for (const std::wstring& drive : logicalDriveNames()) {
        if (auto deviceName = deviceNameOf(drive))
            devices.push_back({drive, std::move(*deviceName)});
    }
    return devices;
}

std::optional<std::wstring> toDosPath(const std::wstring& devicePath,
                                      const std::vector<DriveDevice>& drives)
{
    for (const DriveDevice& drive : drives) {
        // The appended backslash keeps "...Volume1" from matching "...Volume10\..."; a path that
        // is only the device name does not match either.
        const std::wstring prefix = drive.deviceName + L'\\';
        if (devicePath.compare(0, prefix.size(), prefix) == 0)
            return drive.drive + L'\\' + devicePath.substr(prefix.size());
    }
    return std::nullopt;
}

} // namespace platform::win
