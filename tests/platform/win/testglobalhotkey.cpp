// A system-wide hot key can be registered once; a second registration of the same combination
// reports failure.
#include "win32test.h"

#include "platform/win/globalhotkey.h"

using platform::win::GlobalHotKey;

namespace {

constexpr UINT kModifiers = MOD_CONTROL | MOD_ALT | MOD_SHIFT;
constexpr UINT kKey = VK_F9;

INPUT keyInput(WORD virtualKey, bool release)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = WORD(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = release ? KEYEVENTF_KEYUP : 0;
    return input;
}

void typeCombination()
{
    INPUT inputs[] = {keyInput(VK_CONTROL, false), keyInput(VK_MENU, false),
                      keyInput(VK_SHIFT, false),   keyInput(kKey, false),
                      keyInput(kKey, true),        keyInput(VK_SHIFT, true),
                      keyInput(VK_MENU, true),     keyInput(VK_CONTROL, true)};
    CHECK_EQUAL(SendInput(8, inputs, sizeof(INPUT)), 8u);
}

} // namespace

WIN32_TEST(hotKeyRegisteredTwiceReportsTheSecondAsNotRegistered)
{
    GlobalHotKey first;
    GlobalHotKey second;
    CHECK(first.id() != second.id());
    CHECK(first.registerKey(kModifiers, kKey));
    CHECK(first.isRegistered());
    CHECK(!second.registerKey(kModifiers, kKey));
    CHECK(!second.isRegistered());
    CHECK(second.lastError() != 0);
    // Once the first gives the key up, it is free again.
    first.unregisterKey();
    CHECK(second.registerKey(kModifiers, kKey));
}

WIN32_TEST(hotKeyPressPostsItsActivation)
{
    GlobalHotKey hotKey;
    CHECK(hotKey.registerKey(kModifiers, kKey));
    bool activated = false;
    typeCombination();
    win32test::pumpUntil([&] { return activated; }, 3000,
                         [&](const MSG& message) { activated |= hotKey.isActivation(message); });
    CHECK(activated);
    hotKey.unregisterKey();
    MSG unrelated = {};
    unrelated.message = WM_HOTKEY;
    unrelated.wParam = WPARAM(hotKey.id());
    CHECK(!hotKey.isActivation(unrelated));
}
