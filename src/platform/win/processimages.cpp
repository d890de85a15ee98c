#include "platform/win/processimages.h"

#include "platform/win/dospaths.h"
#include "platform/win/scopedhandle.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <vector>

namespace platform::win {
namespace {

// Long enough for any path Windows can give, so programs below long paths are found too.
constexpr DWORD kImagePathCapacity = 32768;

std::optional<std::wstring> deviceImagePath(HANDLE process, std::vector<wchar_t>& buffer)
{
    buffer.resize(kImagePathCapacity);
    const DWORD length = GetProcessImageFileNameW(process, buffer.data(), DWORD(buffer.size()));
    if (length == 0)
        return std::nullopt;
    return std::wstring(buffer.data(), length);
}

std::optional<std::wstring> imagePathOf(DWORD processId, const std::vector<DriveDevice>& drives,
                                        std::vector<wchar_t>& buffer)
{
    ScopedHandle process(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId));
    if (!process.valid())
        return std::nullopt;
    const std::optional<std::wstring> devicePath = deviceImagePath(process.get(), buffer);
    return devicePath ? toDosPath(*devicePath, drives) : std::nullopt;
}

} // namespace

std::optional<std::wstring> deviceImagePath(HANDLE process)
{
    std::vector<wchar_t> buffer;
    return deviceImagePath(process, buffer);
}

std::optional<std::set<std::wstring>> runningImagePaths()
{
    ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.valid())
        return std::nullopt;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    if (!Process32FirstW(snapshot.get(), &entry))
        return std::nullopt;
    // Drives are read once per snapshot: a volume mounted meanwhile shows in the next one.
    const std::vector<DriveDevice> drives = driveDevices();
    std::set<std::wstring> paths;
    std::vector<wchar_t> buffer;
    do {
        if (auto path = imagePathOf(entry.th32ProcessID, drives, buffer))
            paths.insert(std::move(*path));
    } while (Process32NextW(snapshot.get(), &entry));
    return paths;
}

} // namespace platform::win
