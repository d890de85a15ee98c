#pragma once
// One system-wide key combination through RegisterHotKey. The key is registered for the calling
// thread (no window): Windows posts WM_HOTKEY with the key's id to that thread's queue, where
// the owner's message filter asks isActivation().

#include <windows.h>

namespace platform::win {

class GlobalHotKey {
public:
    GlobalHotKey();
    ~GlobalHotKey();
    GlobalHotKey(const GlobalHotKey&) = delete;
    GlobalHotKey& operator=(const GlobalHotKey&) = delete;

    // Registers modifiers (MOD_ALT, MOD_CONTROL, MOD_SHIFT, MOD_WIN) with a virtual key,
    // replacing this object's earlier key. False, with the earlier key given up, when the
    // combination is taken (by this or another program) or not valid; lastError() says why.
    bool registerKey(UINT modifiers, UINT virtualKey);
    // Gives the key up; harmless when none is registered. Call on the registering thread.
    void unregisterKey();

    bool isRegistered() const { return registered; }
    int id() const { return keyId; }
    DWORD lastError() const { return error; }

    // True for the WM_HOTKEY message of this key.
    bool isActivation(const MSG& message) const;

private:
    const int keyId;
    bool registered = false;
    DWORD error = 0;
};

} // namespace platform::win
