/*
 * A hidden top-level window and a console control handler turn session-end messages and console
 * events into EndRequest callbacks on the watching thread. A file-wide mutex guards the handle of
 * the one started watch's window, which the console handler reads to reach it from the thread
 * Windows runs it on. The window's user data points back at the watch, so windowProc can call
 * report. start sets this up in that order, and stop removes the handler and clears the handle
 * before destroying the window.
 */
#include "platform/win/endrequestwatch.h"

#include <mutex>

namespace platform::win {
namespace {

constexpr wchar_t kWindowClass[] = L"ZqaEndRequestWatch";
// A console control event handed to the watching thread; wParam holds the event.
constexpr UINT kConsoleEventMessage = WM_APP + 0x51;

// The one started watch's window, for the console handler's thread.
std::mutex watchMutex;
HWND watchWindow = nullptr;

// Maps the five console events the watch handles to requests; any other event gives false and is
// left to the next handler.
bool consoleRequestOf(DWORD event, EndRequest& request)
{
    switch (event) {
    case CTRL_C_EVENT: request = EndRequest::ConsoleInterrupt; return true;
    case CTRL_BREAK_EVENT: request = EndRequest::ConsoleBreak; return true;
    case CTRL_CLOSE_EVENT: request = EndRequest::ConsoleClose; return true;
    case CTRL_LOGOFF_EVENT: request = EndRequest::ConsoleLogoff; return true;
    case CTRL_SHUTDOWN_EVENT: request = EndRequest::ConsoleShutdown; return true;
    default: return false;
    }
}

// After these Windows ends the process as soon as the handler returns.
bool endsProcessAfterHandler(DWORD event)
{
    return event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
}

DWORD registerWindowClass(WNDPROC procedure)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    if (RegisterClassW(&windowClass) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS)
        return 0;
    return GetLastError();
}

} // namespace

EndRequestWatch::~EndRequestWatch()
{
    stop();
}

DWORD EndRequestWatch::start(Callback callback)
{
    if (window_) {
        callback_ = std::move(callback);
        return 0;
    }
    std::lock_guard<std::mutex> lock(watchMutex);
    if (watchWindow)
        return ERROR_ALREADY_EXISTS;
    if (const DWORD error = registerWindowClass(&windowProc))
        return error;
    // Top-level (no parent, not message-only), since only those get the session messages; never
    // shown.
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, L"", WS_POPUP, 0, 0, 0, 0,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window)
        return GetLastError();
    callback_ = std::move(callback);
    // The back pointer is set only after creation, so messages sent during CreateWindowExW find
    // none and windowProc skips them.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    if (!SetConsoleCtrlHandler(&consoleControl, TRUE)) {
        const DWORD error = GetLastError();
        DestroyWindow(window);
        return error;
    }
    window_ = window;
    watchWindow = window;
    return 0;
}

void EndRequestWatch::stop()
{
    if (!window_)
        return;
    {
        std::lock_guard<std::mutex> lock(watchMutex);
        // The handler is removed and the handle cleared together under the lock, so once the lock
        // is released the console thread no longer picks up this window.
        SetConsoleCtrlHandler(&consoleControl, FALSE);
        watchWindow = nullptr;
    }
    DestroyWindow(window_);
    window_ = nullptr;
    callback_ = nullptr;
}

BOOL WINAPI EndRequestWatch::consoleControl(DWORD event)
{
    EndRequest request;
    if (!consoleRequestOf(event, request))
        return FALSE;
    // The handle is copied and the lock released before posting or sending, so stop on the
    // watching thread is not blocked while the handler waits for an answer.
    std::unique_lock<std::mutex> lock(watchMutex);
    const HWND window = watchWindow;
    lock.unlock();
    if (!window)
        return FALSE;
    if (!endsProcessAfterHandler(event))
        return PostMessageW(window, kConsoleEventMessage, event, 0);
    // SendMessageTimeoutW blocks until windowProc has run the callback or the wait ends; either
    // way, TRUE marks the event as handled.
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(window, kConsoleEventMessage, event, 0, SMTO_ABORTIFHUNG,
                        kConsoleEndWaitMilliseconds, &answer);
    return TRUE;
}

void EndRequestWatch::report(EndRequest request)
{
    // A copy: the callback may give the watch a new one while it runs.
    const Callback callback = callback_;
    if (callback)
        callback(request);
}

LRESULT CALLBACK EndRequestWatch::windowProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam)
{
    auto* watch = reinterpret_cast<EndRequestWatch*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    EndRequest request;
    switch (message) {
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        // wParam is FALSE when another program stopped the session from ending.
        if (wParam && watch)
            watch->report(EndRequest::SessionEnd);
        return 0;
    case kConsoleEventMessage:
        // wParam carries the console event that consoleControl passed on, mapped to its request
        // again here.
        if (watch && consoleRequestOf(DWORD(wParam), request))
            watch->report(request);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace platform::win
