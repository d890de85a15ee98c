// The system's requests to end the program reach the watching thread: the session's end
// through the hidden top-level window, console control events through the handler.
#include "win32test.h"

#include "platform/win/endrequestwatch.h"
#include "platform/win/scopedhandle.h"

#include <atomic>
#include <thread>
#include <vector>

namespace pw = platform::win;

namespace {

// What reached the callback, and on which thread.
struct Reports {
    std::vector<pw::EndRequest> requests;
    std::vector<DWORD> threads;
    std::atomic<int> count{0};

    pw::EndRequestWatch::Callback callback(DWORD pauseMilliseconds = 0)
    {
        return [this, pauseMilliseconds](pw::EndRequest request) {
            Sleep(pauseMilliseconds);
            requests.push_back(request);
            threads.push_back(GetCurrentThreadId());
            ++count;
        };
    }
};

// Runs work on a thread of its own, as the system sends its messages and calls console
// handlers, while this thread pumps its messages.
void runElsewhere(const std::function<void()>& work)
{
    std::atomic<bool> done{false};
    std::thread thread([&] {
        work();
        done = true;
    });
    win32test::pumpUntil([&] { return done.load(); }, 15000);
    thread.join();
}

struct FoundWindow {
    DWORD process = 0;
    HWND window = nullptr;
};

BOOL CALLBACK findWatchWindow(HWND window, LPARAM parameter)
{
    FoundWindow& found = *reinterpret_cast<FoundWindow*>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (process == found.process && std::wstring(className) == L"ZqaEndRequestWatch")
        found.window = window;
    return TRUE;
}

// The watch's window among all top-level windows, where the system looks.
HWND topLevelWatchWindow(DWORD process)
{
    FoundWindow found{process};
    EnumWindows(&findWatchWindow, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

// A copy of this program that watches and records the first request, then ends.
const char* requestName(pw::EndRequest request)
{
    switch (request) {
    case pw::EndRequest::SessionEnd: return "session end";
    case pw::EndRequest::ConsoleInterrupt: return "interrupt";
    case pw::EndRequest::ConsoleBreak: return "break";
    case pw::EndRequest::ConsoleClose: return "close";
    case pw::EndRequest::ConsoleLogoff: return "logoff";
    case pw::EndRequest::ConsoleShutdown: return "shutdown";
    }
    return "?";
}

// Child job "console-event:<file>": started with a console of its own, it watches and has the
// console send Ctrl+Break to its processes (itself), or Ctrl+C where Ctrl+Break cannot be
// made (Wine). Records what arrived.
int recordConsoleEvent(const std::wstring& file)
{
    std::string seen;
    pw::EndRequestWatch watch;
    watch.start([&](pw::EndRequest request) { seen += requestName(request); });
    std::string made = "break";
    if (!GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0)) {
        made = "interrupt (no break: error " + std::to_string(GetLastError()) + ")";
        if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
            win32test::writeTextFile(file, "none: error " + std::to_string(GetLastError()));
            return 3;
        }
    }
    win32test::pumpUntil([&] { return !seen.empty(); }, 5000);
    win32test::writeTextFile(file, made + "\n" + seen);
    return 0;
}
const win32test::ChildJobRegistration consoleEventJob(L"console-event", &recordConsoleEvent);

// Child job "session-watch:<file>": watches, says "ready" in <file>, and records there what
// arrives (or "nothing") within 20 s.
int recordSessionEnd(const std::wstring& file)
{
    std::string seen;
    pw::EndRequestWatch watch;
    if (watch.start([&](pw::EndRequest request) {
            seen = requestName(request);
            // Written before the answer: the system may end this copy right after it.
            win32test::writeTextFile(file, seen);
        }) != 0)
        return 3;
    win32test::writeTextFile(file, "ready");
    win32test::pumpUntil([&] { return !seen.empty(); }, 20000);
    if (seen.empty())
        win32test::writeTextFile(file, "nothing");
    return 0;
}
const win32test::ChildJobRegistration sessionWatchJob(L"session-watch", &recordSessionEnd);

// Runs a program with the given command line and waits for it; false when it did not start or
// end within the time.
bool runAndWait(std::wstring commandLine, DWORD timeoutMs)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started))
        return false;
    pw::ScopedHandle process(started.hProcess);
    pw::ScopedHandle thread(started.hThread);
    return WaitForSingleObject(process.get(), timeoutMs) == WAIT_OBJECT_0;
}

} // namespace

WIN32_TEST(sessionEndReachesTheWatchingThreadBeforeItsAnswer)
{
    Reports reports;
    pw::EndRequestWatch watch;
    CHECK_EQUAL(watch.start(reports.callback(100)), DWORD(0));
    HWND window = topLevelWatchWindow(GetCurrentProcessId());
    CHECK(window != nullptr);
    CHECK(window == watch.window());
    CHECK(!IsWindowVisible(window));

    LRESULT queryAnswer = 0;
    int afterCancelledEnd = -1;
    int afterEnd = -1;
    runElsewhere([&] {
        queryAnswer = SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
        // Another program refused: the session goes on.
        SendMessageW(window, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
        afterCancelledEnd = reports.count;
        SendMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
        afterEnd = reports.count;
    });
    CHECK_EQUAL(queryAnswer, LRESULT(TRUE));
    CHECK_EQUAL(afterCancelledEnd, 0);
    // Done before the answer: the process may be gone right after it.
    CHECK_EQUAL(afterEnd, 1);
    CHECK(reports.requests[0] == pw::EndRequest::SessionEnd);
    CHECK_EQUAL(reports.threads[0], GetCurrentThreadId());

    watch.stop();
    CHECK(!IsWindow(window));
    CHECK(topLevelWatchWindow(GetCurrentProcessId()) == nullptr);
}

WIN32_TEST(consoleEventsReachTheWatchingThread)
{
    Reports reports;
    pw::EndRequestWatch watch;
    CHECK_EQUAL(watch.start(reports.callback(200)), DWORD(0));

    // Close: the process ends when the handler returns, so it returns after the callback.
    BOOL closeHandled = FALSE;
    int countAtReturn = -1;
    runElsewhere([&] {
        closeHandled = pw::EndRequestWatch::consoleControl(CTRL_CLOSE_EVENT);
        countAtReturn = reports.count;
    });
    CHECK(closeHandled);
    CHECK_EQUAL(countAtReturn, 1);
    CHECK(reports.requests[0] == pw::EndRequest::ConsoleClose);
    CHECK_EQUAL(reports.threads[0], GetCurrentThreadId());

    // Ctrl+C and Ctrl+Break are handed over without waiting.
    BOOL interruptHandled = FALSE;
    runElsewhere([&] {
        interruptHandled = pw::EndRequestWatch::consoleControl(CTRL_C_EVENT);
        countAtReturn = reports.count;
    });
    CHECK(interruptHandled);
    CHECK_EQUAL(countAtReturn, 1);
    CHECK(win32test::pumpUntil([&] { return reports.count == 2; }, 5000));
    CHECK(reports.requests[1] == pw::EndRequest::ConsoleInterrupt);
    CHECK_EQUAL(reports.threads[1], GetCurrentThreadId());

    CHECK(!pw::EndRequestWatch::consoleControl(99));
    watch.stop();
    CHECK(!pw::EndRequestWatch::consoleControl(CTRL_BREAK_EVENT));
}

WIN32_TEST(oneWatchPerProcessAndNewCallbacks)
{
    Reports first;
    Reports second;
    pw::EndRequestWatch watch;
    CHECK_EQUAL(watch.start(first.callback()), DWORD(0));
    pw::EndRequestWatch other;
    CHECK_EQUAL(other.start(second.callback()), DWORD(ERROR_ALREADY_EXISTS));
    // A new callback for the started watch: the same window, only the new one called.
    HWND window = watch.window();
    CHECK_EQUAL(watch.start(second.callback()), DWORD(0));
    CHECK(watch.window() == window);
    runElsewhere([&] { SendMessageW(window, WM_ENDSESSION, TRUE, 0); });
    CHECK_EQUAL(first.count.load(), 0);
    CHECK_EQUAL(second.count.load(), 1);
    watch.stop();
    CHECK_EQUAL(other.start(first.callback()), DWORD(0));
}

// A console control event made by the console itself (GenerateConsoleCtrlEvent), in a copy of
// this program: without the watch's handler the default one would end that copy.
WIN32_TEST(generatedConsoleEventReachesTheWatch)
{
    const std::wstring folder = win32test::scratchFolder(L"console-event");
    const std::wstring record = folder + L"\\seen.txt";
    std::wstring commandLine = L"\"" + win32test::programPath() + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION started = {};
    {
        win32test::ChildJob job(L"console-event:" + record);
        CHECK(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                             CREATE_NEW_CONSOLE, nullptr, nullptr, &startup, &started));
    }
    pw::ScopedHandle process(started.hProcess);
    pw::ScopedHandle thread(started.hThread);
    if (WaitForSingleObject(process.get(), 20000) != WAIT_OBJECT_0) {
        TerminateProcess(process.get(), 1);
        win32test::fail("the copy did not end", __FILE__, __LINE__);
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(process.get(), &exitCode);
    const std::string recorded = win32test::readTextFile(record);
    if (exitCode == 3)
        win32test::skip("no console control event can be made here: " + recorded);
    CHECK_EQUAL(exitCode, DWORD(0));
    const std::string made = recorded.substr(0, recorded.find('\n'));
    const std::string seen = recorded.substr(recorded.find('\n') + 1);
    if (made != "break")
        win32test::note("Ctrl+C made instead of Ctrl+Break: " + made);
    CHECK_EQUAL(seen, made.substr(0, made.find(' ')));
}

// The session's end as the system announces it to another program: Wine's wineboot ends the
// session of its prefix the way Windows does at log-off (WM_QUERYENDSESSION, WM_ENDSESSION to
// every top-level window). Windows itself cannot end a session for a test.
WIN32_TEST(endedSessionReachesAWatchingProgram)
{
    if (!win32test::underWine())
        win32test::skip("the session cannot be ended from a test on Windows");
    const std::wstring folder = win32test::scratchFolder(L"session-end");
    const std::wstring record = folder + L"\\seen.txt";
    std::wstring commandLine = L"\"" + win32test::programPath() + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    {
        win32test::ChildJob job(L"session-watch:" + record);
        CHECK(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &started));
    }
    pw::ScopedHandle process(started.hProcess);
    pw::ScopedHandle thread(started.hThread);
    win32test::pumpUntil([&] { return win32test::readTextFile(record) == "ready"; }, 10000);
    CHECK_EQUAL(win32test::readTextFile(record), std::string("ready"));

    CHECK(runAndWait(L"wineboot.exe --end-session", 30000));
    if (WaitForSingleObject(process.get(), 25000) != WAIT_OBJECT_0)
        TerminateProcess(process.get(), 1);
    CHECK_EQUAL(win32test::readTextFile(record), std::string("session end"));
}
