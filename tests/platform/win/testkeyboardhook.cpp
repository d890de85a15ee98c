// The low-level keyboard hook sees keys typed anywhere, with their scan codes and extended flags.
#include "win32test.h"

#include "platform/win/lowlevelkeyboardhook.h"

using platform::win::KeyTransition;
using platform::win::LowLevelKeyboardHook;

namespace {

constexpr WORD kEnterScanCode = 0x1C;

INPUT scanCodeInput(WORD scanCode, bool extended, bool release)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = scanCode;
    input.ki.dwFlags = KEYEVENTF_SCANCODE | (extended ? KEYEVENTF_EXTENDEDKEY : 0)
                       | (release ? KEYEVENTF_KEYUP : 0);
    return input;
}

// Enter on the main block, then keypad Enter: the same scan code, told apart by the flag.
void typeBothEnterKeys()
{
    INPUT inputs[] = {
        scanCodeInput(kEnterScanCode, false, false), scanCodeInput(kEnterScanCode, false, true),
        scanCodeInput(kEnterScanCode, true, false), scanCodeInput(kEnterScanCode, true, true)};
    CHECK_EQUAL(SendInput(4, inputs, sizeof(INPUT)), 4u);
}

std::string text(const KeyTransition& key)
{
    return std::string(key.pressed ? "press " : "release ") + std::to_string(key.scanCode)
           + (key.extended ? " extended" : "");
}

} // namespace

WIN32_TEST(keyboardHookReportsScanCodesAndExtendedFlag)
{
    std::vector<std::string> seen;
    LowLevelKeyboardHook hook;
    CHECK_EQUAL(hook.install([&](const KeyTransition& key) { seen.push_back(text(key)); }), 0ul);
    typeBothEnterKeys();
    win32test::pumpUntil([&] { return seen.size() >= 4; }, 5000);
    const std::vector<std::string> expected = {"press 28", "release 28", "press 28 extended",
                                               "release 28 extended"};
    CHECK_EQUAL(seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        CHECK_EQUAL(seen[i], expected[i]);
}

WIN32_TEST(keyboardHookReportsNothingOnceRemoved)
{
    int seen = 0;
    LowLevelKeyboardHook hook;
    CHECK_EQUAL(hook.install([&](const KeyTransition&) { ++seen; }), 0ul);
    hook.remove();
    CHECK(!hook.isInstalled());
    typeBothEnterKeys();
    win32test::pumpUntil([] { return false; }, 300);
    CHECK_EQUAL(seen, 0);
}

WIN32_TEST(keyboardHookAllowsOneReceiverPerThread)
{
    LowLevelKeyboardHook first;
    LowLevelKeyboardHook second;
    CHECK_EQUAL(first.install([](const KeyTransition&) {}), 0ul);
    CHECK_EQUAL(second.install([](const KeyTransition&) {}), DWORD(ERROR_ALREADY_EXISTS));
    // Reinstalling the first replaces its own hook instead of being refused.
    CHECK_EQUAL(first.install([](const KeyTransition&) {}), 0ul);
    first.remove();
    CHECK_EQUAL(second.install([](const KeyTransition&) {}), 0ul);
}
