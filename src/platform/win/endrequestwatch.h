#pragma once
// The system's requests to end the program, delivered on the thread that watches for them (the
// GUI thread, which pumps messages):
// - The end of the user's session (log off, shut down, restart): Windows sends
//   WM_QUERYENDSESSION and then WM_ENDSESSION to every top-level window. The watch's hidden
//   top-level window lets the session end and, once it really ends, calls back before it
//   answers; Windows may end the process at any moment after that answer.
// - Console control events, for a program attached to a console (Ctrl+C, Ctrl+Break, its
//   console window closed; log off and shut down reach only console programs without user32):
//   Windows calls the handler on a thread of its own. The request is posted to the watching
//   thread; after the events that end the process once the handler returns, the handler waits
//   until the callback has run (at most kConsoleEndWaitMilliseconds).

#include <windows.h>

#include <functional>

namespace platform::win {

enum class EndRequest {
    SessionEnd,
    ConsoleInterrupt, // Ctrl+C
    ConsoleBreak,     // Ctrl+Break
    ConsoleClose,     // the console window closed
    ConsoleLogoff,
    ConsoleShutdown,
};

// Windows ends a console program 5 s after a close, log-off or shut-down event whatever its
// handler does; the handler gives up waiting a little before.
constexpr DWORD kConsoleEndWaitMilliseconds = 4500;

class EndRequestWatch {
public:
    using Callback = std::function<void(EndRequest)>;

    EndRequestWatch() = default;
    ~EndRequestWatch();
    EndRequestWatch(const EndRequestWatch&) = delete;
    EndRequestWatch& operator=(const EndRequestWatch&) = delete;

    // Starts watching on the calling thread, or gives a started watch a new callback (call on
    // its thread). One watch per process: another watch's start fails with
    // ERROR_ALREADY_EXISTS. Returns 0 or the system error code.
    DWORD start(Callback callback);
    // Stops watching; harmless when not started. Call on the watching thread.
    void stop();

    bool isStarted() const { return window_ != nullptr; }
    // The hidden top-level window that receives the session messages.
    HWND window() const { return window_; }

    // The console control handler the watch installs, as Windows calls it: TRUE for the events
    // it hands to the watching thread, FALSE (the next handler's turn) without a started watch.
    static BOOL WINAPI consoleControl(DWORD event);

private:
    void report(EndRequest request);
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    Callback callback_;
};

} // namespace platform::win
