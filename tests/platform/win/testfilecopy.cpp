// The copy over a file held open by another holder succeeds once the holder lets go.
#include "win32test.h"

#include "platform/win/retryingfilecopy.h"
#include "platform/win/scopedhandle.h"

#include <thread>

namespace pw = platform::win;

namespace {

// The destination opened without any sharing, as a program that has it in use would.
pw::ScopedHandle holdWithoutSharing(const std::wstring& path)
{
    return pw::ScopedHandle(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
}

struct CopyFiles {
    std::wstring source;
    std::wstring destination;
};

CopyFiles prepareFiles(const wchar_t* folderName)
{
    const std::wstring folder = win32test::scratchFolder(folderName);
    CopyFiles files{folder + L"\\new page.js", folder + L"\\page.js"};
    CHECK(win32test::writeTextFile(files.source, "new content"));
    CHECK(win32test::writeTextFile(files.destination, "old"));
    return files;
}

} // namespace

WIN32_TEST(copySucceedsOnceTheHolderClosesTheFile)
{
    const CopyFiles files = prepareFiles(L"copy-released");
    pw::ScopedHandle holder = holdWithoutSharing(files.destination);
    CHECK(holder.valid());
    std::thread release([&holder] {
        Sleep(350);
        holder.reset();
    });
    const pw::CopyOutcome outcome = pw::copyFileWithRetries(files.source, files.destination);
    release.join();
    CHECK(outcome.copied);
    CHECK(outcome.attempts > 1);
    CHECK(outcome.attempts < 30);
    CHECK_EQUAL(win32test::readTextFile(files.destination), std::string("new content"));
}

WIN32_TEST(copyGivesUpAfterItsTriesWhileTheFileIsHeld)
{
    const CopyFiles files = prepareFiles(L"copy-held");
    pw::ScopedHandle holder = holdWithoutSharing(files.destination);
    CHECK(holder.valid());
    const pw::CopyOutcome outcome =
        pw::copyFileWithRetries(files.source, files.destination, pw::CopyRetryPolicy{3, 10});
    CHECK(!outcome.copied);
    CHECK_EQUAL(outcome.attempts, 3);
    CHECK_EQUAL(outcome.lastError, DWORD(ERROR_SHARING_VIOLATION));
    holder.reset();
    CHECK_EQUAL(win32test::readTextFile(files.destination), std::string("old"));
}

WIN32_TEST(copyReplacesAFreeFileAtOnce)
{
    const CopyFiles files = prepareFiles(L"copy-free");
    const pw::CopyOutcome outcome = pw::copyFileWithRetries(files.source, files.destination);
    CHECK(outcome.copied);
    CHECK_EQUAL(outcome.attempts, 1);
    CHECK_EQUAL(win32test::readTextFile(files.destination), std::string("new content"));
}
