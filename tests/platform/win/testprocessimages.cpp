// Process enumeration gives image paths in drive-letter form.
#include "win32test.h"

#include "platform/win/dospaths.h"
#include "platform/win/processimages.h"
#include "platform/win/scopedhandle.h"

namespace pw = platform::win;

// The drive table is passed in, so the conversion is checked apart from the machine's real drives.
// The rows expect a listed device name to convert only when a backslash follows it. So bare
// "HarddiskVolume1" and "HarddiskVolume1x" stay unconverted, and "HarddiskVolume10\Games" must
// become D: rather than C: with "0\Games" left over. An unlisted volume and the empty path give
// nothing.
WIN32_TEST(devicePathsTurnIntoDriveLetterPaths)
{
    // Volume 1 is listed before volume 10 and its name is a prefix of the other's.
    const std::vector<pw::DriveDevice> drives = {{L"C:", L"\\Device\\HarddiskVolume1"},
                                                 {L"D:", L"\\Device\\HarddiskVolume10"},
                                                 {L"E:", L"\\Device\\CdRom0"}};
    struct Row {
        const wchar_t* devicePath;
        const wchar_t* expected; // null: not converted
    };
    const Row rows[] = {
        {L"\\Device\\HarddiskVolume1\\Windows\\notepad.exe", L"C:\\Windows\\notepad.exe"},
        {L"\\Device\\HarddiskVolume10\\Games\\game.exe", L"D:\\Games\\game.exe"},
        {L"\\Device\\CdRom0\\setup.exe", L"E:\\setup.exe"},
        {L"\\Device\\HarddiskVolume2\\x.exe", nullptr},
        {L"\\Device\\HarddiskVolume1", nullptr},
        {L"\\Device\\HarddiskVolume1x\\a.exe", nullptr},
        {L"", nullptr},
    };
    for (const Row& row : rows) {
        const std::optional<std::wstring> converted = pw::toDosPath(row.devicePath, drives);
        CHECK_EQUAL(converted.value_or(L"<none>"),
                    std::wstring(row.expected ? row.expected : L"<none>"));
    }
}

WIN32_TEST(driveDevicesNameEveryDriveWithItsDevice)
{
    // Here the table comes from the running machine, so only its shape is checked: a two-character
    // "X:" name and a device name that starts with a backslash.
    const std::vector<pw::DriveDevice> drives = pw::driveDevices();
    CHECK(!drives.empty());
    for (const pw::DriveDevice& drive : drives) {
        CHECK_EQUAL(drive.drive.size(), size_t(2));
        CHECK_EQUAL(drive.drive[1], L':');
        // rfind with start position 0 can only match at the front, so this is a starts-with test.
        CHECK(drive.deviceName.rfind(L"\\", 0) == 0);
    }
}

WIN32_TEST(runningProcessIsFoundByItsConvertedPath)
{
    // A copy of this program under a name of its own, so that the test does not find itself.
    const std::wstring folder = win32test::scratchFolder(L"processes");
    const std::wstring child = folder + L"\\bound program.exe";
    // FALSE lets the copy overwrite one left by an earlier run.
    CHECK(CopyFileW(win32test::programPath().c_str(), child.c_str(), FALSE));

    std::wstring commandLine = L"\"" + child + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    {
        // The child inherits this environment (a null environment argument to CreateProcessW), so
        // it runs the "wait" job and stays alive for 20 s. The scope ends right after the start,
        // so later processes do not get the job.
        win32test::ChildJob job(L"wait:20000");
        CHECK(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &started));
    }
    pw::ScopedHandle process(started.hProcess);
    pw::ScopedHandle thread(started.hThread);

    // The snapshot is taken before termination, so the child must be in it. This program's own
    // path must also appear, since the scratch folder was built from the long form of the
    // temporary path.
    const std::optional<std::set<std::wstring>> running = pw::runningImagePaths();
    TerminateProcess(process.get(), 0);
    WaitForSingleObject(process.get(), 5000);
    CHECK(running.has_value());
    CHECK(running->count(child) == 1);
    CHECK(running->count(win32test::programPath()) == 1);

    // The wait of up to 5 s above lets the child end before this second snapshot, which must no
    // longer contain it.
    const std::optional<std::set<std::wstring>> afterwards = pw::runningImagePaths();
    CHECK(afterwards.has_value());
    CHECK(afterwards->count(child) == 0);
}
