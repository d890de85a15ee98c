// The Retry/Cancel error box: no owner, the error icon, only Retry and Cancel, the asking
// thread's windows disabled while it shows, and the answer the button pressed. No user is there
// to click, so the buttons are pressed with the messages a click sends.
#include "win32test.h"

#include "platform/win/retrycancelbox.h"

#include <atomic>
#include <thread>

namespace pw = platform::win;

namespace {

constexpr wchar_t kTitle[] = L"Update error!";
constexpr wchar_t kText[] = L"Failed to update velk :(\nC:\\velk\\view\\index.html is not accessible.";

// A box asked on a thread of its own, which first makes a top-level window, as the program's
// GUI thread has its main window.
class AskingThread {
public:
    AskingThread()
        : thread([this] {
              HWND window = CreateWindowExW(0, L"STATIC", L"main window", WS_OVERLAPPED, 0, 0,
                                            200, 100, nullptr, nullptr, nullptr, nullptr);
              threadWindow = window;
              answer = pw::askRetryCancel(kTitle, kText) ? 1 : 0;
              DestroyWindow(window);
          })
    {
    }
    ~AskingThread()
    {
        HWND box = FindWindowW(L"#32770", kTitle);
        if (box)
            PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
        thread.join();
    }
    AskingThread(const AskingThread&) = delete;
    AskingThread& operator=(const AskingThread&) = delete;

    // The box once it is on screen; skips the case where no box can be shown (no display).
    HWND waitForBox()
    {
        HWND box = nullptr;
        win32test::pumpUntil(
            [&] {
                box = FindWindowW(L"#32770", kTitle);
                return (box && IsWindowVisible(box)) || answer >= 0;
            },
            10000);
        if (!box && answer >= 0)
            win32test::skip("no message box can be shown here (no display)");
        CHECK(box != nullptr);
        return box;
    }

    int waitForAnswer()
    {
        win32test::pumpUntil([&] { return answer >= 0; }, 5000);
        return answer;
    }

    std::atomic<HWND> threadWindow{nullptr};
    std::atomic<int> answer{-1};

private:
    std::thread thread;
};

struct ChildSearch {
    std::wstring text;
    HWND textWindow = nullptr;
    HICON icon = nullptr;
};

BOOL CALLBACK inspectChild(HWND child, LPARAM parameter)
{
    ChildSearch& search = *reinterpret_cast<ChildSearch*>(parameter);
    wchar_t text[512] = {};
    GetWindowTextW(child, text, 512);
    if (search.text == text)
        search.textWindow = child;
    const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
    if ((style & SS_TYPEMASK) == SS_ICON)
        search.icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
    return TRUE;
}

// Wine keeps the box's unused buttons, hidden; Windows leaves them out.
bool showsButton(HWND box, int button)
{
    HWND item = GetDlgItem(box, button);
    return item && IsWindowVisible(item);
}

void press(HWND box, int button)
{
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
}

} // namespace

WIN32_TEST(errorBoxShowsRetryAndCancelWithoutOwner)
{
    AskingThread asking;
    HWND box = asking.waitForBox();
    CHECK(GetWindow(box, GW_OWNER) == nullptr);
    CHECK(showsButton(box, IDRETRY));
    CHECK(showsButton(box, IDCANCEL));
    for (int other : {IDOK, IDABORT, IDIGNORE, IDYES, IDNO, IDTRYAGAIN, IDCONTINUE})
        CHECK(!showsButton(box, other));
    ChildSearch search{kText};
    EnumChildWindows(box, &inspectChild, reinterpret_cast<LPARAM>(&search));
    CHECK(search.textWindow != nullptr);
    CHECK(search.icon != nullptr);
    // The system's shared icons: never another of the standard box icons.
    for (const wchar_t* other : {IDI_WARNING, IDI_INFORMATION, IDI_QUESTION})
        CHECK(search.icon != LoadIconW(nullptr, other));
    if (search.icon != LoadIconW(nullptr, IDI_ERROR))
        win32test::note("the box's icon is not the shared error icon");
    // Task-modal: the asking thread's own window waits until the box is answered.
    CHECK(!IsWindowEnabled(asking.threadWindow));
    press(box, IDRETRY);
    CHECK_EQUAL(asking.waitForAnswer(), 1);
}

WIN32_TEST(errorBoxCancelAndCloseAnswerCancel)
{
    {
        AskingThread asking;
        press(asking.waitForBox(), IDCANCEL);
        CHECK_EQUAL(asking.waitForAnswer(), 0);
    }
    {
        AskingThread asking;
        PostMessageW(asking.waitForBox(), WM_CLOSE, 0, 0);
        CHECK_EQUAL(asking.waitForAnswer(), 0);
    }
}
