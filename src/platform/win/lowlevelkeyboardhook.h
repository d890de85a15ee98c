#pragma once
// The system-wide low-level keyboard hook (WH_KEYBOARD_LL) in plain Win32 terms. Windows calls
// the hook procedure on the thread that installed the hook, while that thread pumps messages;
// each key transition reaches the callback there, in order, and is then passed on unchanged,
// so the focused program still gets every key.

#include <windows.h>

#include <cstdint>
#include <functional>

namespace platform::win {

// One key transition as the hook reports it: the hardware scan code and bit 0 of the flags
// (the extended-key flag, set for keys whose scan code carries the E0 prefix).
struct KeyTransition {
    bool pressed = false;
    std::uint32_t scanCode = 0;
    bool extended = false;
};

class LowLevelKeyboardHook {
public:
    using Callback = std::function<void(const KeyTransition&)>;

    LowLevelKeyboardHook() = default;
    ~LowLevelKeyboardHook();
    LowLevelKeyboardHook(const LowLevelKeyboardHook&) = delete;
    LowLevelKeyboardHook& operator=(const LowLevelKeyboardHook&) = delete;

    // Installs the hook for the calling thread, replacing this object's earlier one. Fails with
    // ERROR_ALREADY_EXISTS while another object's hook is installed on the same thread (the
    // hook procedure has no context of its own, so there is one receiver per thread).
    // Returns 0 or the system error code.
    DWORD install(Callback callback);
    // Removes the hook; harmless when none is installed. Call on the installing thread.
    void remove();
    bool isInstalled() const { return handle != nullptr; }

    // The transition a hook event stands for; false for messages other than key down/up.
    static bool transitionOf(WPARAM message, const KBDLLHOOKSTRUCT& event, KeyTransition& out);

private:
    static LRESULT CALLBACK hookProc(int code, WPARAM message, LPARAM event);

    HHOOK handle = nullptr;
    Callback callback;
};

} // namespace platform::win
