#include "platform/win/globalhotkey.h"

#include <atomic>

namespace platform::win {
namespace {

// Programs may use the ids 0 to 0xBFFF; each object takes its own.
constexpr int kLastApplicationId = 0xBFFF;

int nextKeyId()
{
    static std::atomic<int> counter{0};
    return counter.fetch_add(1) % kLastApplicationId + 1;
}

} // namespace

GlobalHotKey::GlobalHotKey() : keyId(nextKeyId()) {}

GlobalHotKey::~GlobalHotKey()
{
    unregisterKey();
}

bool GlobalHotKey::registerKey(UINT modifiers, UINT virtualKey)
{
    unregisterKey();
    registered = RegisterHotKey(nullptr, keyId, modifiers, virtualKey) != FALSE;
    error = registered ? 0 : GetLastError();
    // Some systems fail without saying why; a taken combination is the usual reason.
    if (!registered && error == 0)
        error = ERROR_HOTKEY_ALREADY_REGISTERED;
    return registered;
}

void GlobalHotKey::unregisterKey()
{
    if (!registered)
        return;
    UnregisterHotKey(nullptr, keyId);
    registered = false;
}

bool GlobalHotKey::isActivation(const MSG& message) const
{
    return registered && message.message == WM_HOTKEY && int(message.wParam) == keyId;
}

} // namespace platform::win
