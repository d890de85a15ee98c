#include "platform/win/largememory.h"

#include "platform/win/scopedhandle.h"

#include <windows.h>

#include <cstdint>
#include <mutex>

namespace platform::win {
namespace {

// Large pages need the privilege to lock pages in memory, enabled in the process's token; most
// accounts do not hold it, and then enabling it fails and nothing changes.
bool enableLockMemoryPrivilege()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
        return false;
    const ScopedHandle tokenHandle(token);
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!LookupPrivilegeValueW(nullptr, L"SeLockMemoryPrivilege", &privileges.Privileges[0].Luid))
        return false;
    // Succeeds with ERROR_NOT_ALL_ASSIGNED when the account does not hold the privilege.
    return AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr)
           && GetLastError() == ERROR_SUCCESS;
}

bool largePagesAllowed()
{
    static std::once_flag checked;
    static bool allowed = false;
    std::call_once(checked, [] { allowed = GetLargePageMinimum() > 0 && enableLockMemoryPrivilege(); });
    return allowed;
}

} // namespace

LargeBlock allocateLargeBlock(std::size_t bytes)
{
    LargeBlock block;
    if (bytes == 0)
        return block;
    const std::size_t largePage = GetLargePageMinimum();
    if (largePagesAllowed() && bytes <= SIZE_MAX - largePage) {
        const std::size_t rounded = (bytes + largePage - 1) / largePage * largePage;
        block.address = VirtualAlloc(nullptr, rounded,
                                     MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE);
        if (block.address) {
            block.size = rounded;
            block.largePages = true;
            return block;
        }
    }
    // Without physical memory behind it yet: pages are made, zero-filled, when first touched.
    block.address = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (block.address) {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        block.size = (bytes + system.dwPageSize - 1) / system.dwPageSize * system.dwPageSize;
    }
    return block;
}

void freeLargeBlock(void* address)
{
    if (address)
        VirtualFree(address, 0, MEM_RELEASE);
}

} // namespace platform::win
