// Window placement for the page's window commands, and finding another instance's window.
// Windows need a display: without one (Wine outside X) these cases skip.
#include "win32test.h"

#include "platform/win/processwindowsearch.h"
#include "platform/win/toplevelplacement.h"

namespace pw = platform::win;

namespace {

// A top-level window with one child, as the main window holds its browser.
class TestWindow {
public:
    // Every instance registers the class again. A repeated RegisterClassW for the same name fails,
    // but the first registration stays in place, so CreateWindowExW still finds the class.
    // DefWindowProcW gives the windows no behaviour of their own.
    explicit TestWindow(const wchar_t* title)
    {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"ZqaWin32TestWindow";
        RegisterClassW(&windowClass);
        top = CreateWindowExW(0, windowClass.lpszClassName, title, WS_OVERLAPPEDWINDOW, 100, 100,
                              300, 200, nullptr, nullptr, windowClass.hInstance, nullptr);
        // skip throws, so the constructor never completes and the destructor does not run for a
        // window that was never made.
        if (!top)
            win32test::skip("no window can be created here (no display)");
        child = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 50,
                                50, top, nullptr, windowClass.hInstance, nullptr);
        ShowWindow(top, SW_SHOWNORMAL);
        // The window is shown and settled before any test measures it.
        settle();
    }
    // Destroying the top-level window also destroys its child.
    ~TestWindow() { DestroyWindow(top); }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    // The condition never holds, so this always pumps messages for the full 100 ms. That lets
    // move, size and show requests be processed before the next reading.
    static void settle() { win32test::pumpUntil([] { return false; }, 100); }

    HWND top = nullptr;
    HWND child = nullptr;
};

std::string text(const RECT& rect)
{
    // Gives "left,top widthxheight"; for example {120, 130, 620, 480} becomes "120,130 500x350".
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + " "
           + std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top);
}

std::string outerText(HWND handle)
{
    const std::optional<RECT> rect = pw::outerRect(handle);
    // A failed read gives "none", which cannot equal an expected rectangle, so the check fails
    // instead of dereferencing an empty optional.
    return rect ? text(*rect) : "none";
}

} // namespace

WIN32_TEST(moveShiftsTheTopLevelWindowAndSizesIt)
{
    TestWindow window(L"move");
    const RECT before = *pw::outerRect(window.top);
    // The child's handle stands for its top-level window.
    CHECK(pw::moveBy(window.child, 10, 20, 400, 300));
    TestWindow::settle();
    // The first move shifts by (10, 20) and sets the outer size to 400x300. So right = left + 10 +
    // 400 and bottom = top + 20 + 300.
    RECT expected = {before.left + 10, before.top + 20, before.left + 410, before.top + 320};
    CHECK_EQUAL(outerText(window.top), text(expected));
    CHECK(pw::moveBy(window.top, -15, -5, 420, 310));
    TestWindow::settle();
    // The second move is relative to where the first one left the window: 10 - 15 = -5 and 20 - 5
    // = 15. With size 420x310 this gives right = left - 5 + 420 = left + 415 and bottom = top + 15
    // + 310 = top + 325.
    expected = {before.left - 5, before.top + 15, before.left + 415, before.top + 325};
    CHECK_EQUAL(outerText(window.top), text(expected));
}

WIN32_TEST(maximisedWindowIsRestoredIntoTheGivenRectangle)
{
    TestWindow window(L"restore");
    ShowWindow(window.top, SW_MAXIMIZE);
    TestWindow::settle();
    // Asked about the child, placementState reports the top-level window's state.
    CHECK(pw::placementState(window.child) == pw::PlacementState::Maximized);
    const RECT target = {120, 130, 620, 480};
    CHECK(pw::restoreInto(window.child, target));
    TestWindow::settle();
    CHECK(pw::placementState(window.top) == pw::PlacementState::Normal);
    // The restored window's outer rectangle must be the target exactly, 500x350 at (120, 130).
    CHECK_EQUAL(outerText(window.top), text(target));
}

WIN32_TEST(minimiseWithoutActivationAndRestore)
{
    TestWindow window(L"minimise");
    CHECK(pw::placementState(window.top) == pw::PlacementState::Normal);
    CHECK(pw::minimizeWithoutActivation(window.child));
    TestWindow::settle();
    CHECK(IsIconic(window.top));
    CHECK(pw::placementState(window.top) == pw::PlacementState::Minimized);
    CHECK(pw::restore(window.top));
    TestWindow::settle();
    CHECK(pw::placementState(window.top) == pw::PlacementState::Normal);
    ShowWindow(window.top, SW_HIDE);
    // No settle is needed here, because the hidden state is read right after ShowWindow.
    CHECK(pw::placementState(window.top) == pw::PlacementState::Hidden);
}

WIN32_TEST(placementOfNoWindowFails)
{
    // No window is created in this case, so it also runs where no display exists.
    CHECK(pw::placementState(nullptr) == pw::PlacementState::Unknown);
    CHECK(!pw::outerRect(nullptr).has_value());
    CHECK(!pw::moveBy(nullptr, 1, 1, 10, 10));
    CHECK(!pw::restore(nullptr));
    CHECK(!pw::placeChild(nullptr, 0, 0, 10, 10));
}

WIN32_TEST(childWindowIsPlacedInsideItsParent)
{
    TestWindow window(L"child");
    CHECK(pw::placeChild(window.child, 5, 6, 70, 80));
    RECT client = {};
    GetWindowRect(window.child, &client);
    // GetWindowRect gives screen coordinates. Mapping the rectangle's two corner points from the
    // desktop into the parent gives the child's position inside the parent's client area.
    MapWindowPoints(HWND_DESKTOP, window.top, reinterpret_cast<POINT*>(&client), 2);
    CHECK_EQUAL(text(client), text(RECT{5, 6, 75, 86}));
}

WIN32_TEST(instanceWindowIsFoundByProcessAndTitle)
{
    // Both windows belong to this process, and "velk (2)" is created first. The exact-title
    // predicate must still pick the plain "velk" window.
    TestWindow other(L"velk (2)");
    TestWindow window(L"velk");
    const DWORD self = GetCurrentProcessId();
    auto isVelk = [](const std::wstring& title) { return title == L"velk"; };
    CHECK(pw::findWindowOfProcess(self, isVelk) == window.top);
    CHECK(pw::activateWindowOfProcess(self, isVelk));
    CHECK(pw::findWindowOfProcess(self, [](const std::wstring&) { return false; }) == nullptr);
    // A different process id and id 0 must find nothing, even though a matching title exists.
    CHECK(pw::findWindowOfProcess(self + 4, isVelk) == nullptr);
    CHECK(pw::findWindowOfProcess(0, isVelk) == nullptr);
}
