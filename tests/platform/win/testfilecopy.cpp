// Copies over files that another holder may keep open: the retrying copy succeeds once the
// holder lets go; the replacing copy tells such a refusal apart from other failures.
#include "win32test.h"

#include "platform/win/replacingfilecopy.h"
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

// The copy through a temporary file beside the target: the target is the old or the whole new
// file, and nothing is left beside it.

namespace {

std::wstring folderOf(const std::wstring& path)
{
    return path.substr(0, path.find_last_of(L'\\'));
}

void checkOnlyTheTwoFiles(const CopyFiles& files)
{
    CHECK_EQUAL(win32test::folderEntries(folderOf(files.destination)).size(), size_t(2));
}

void checkRefusedAsAccessDenied(const CopyFiles& files)
{
    const pw::ReplaceOutcome outcome = pw::copyFileReplacing(files.source, files.destination);
    CHECK(!outcome.copied);
    if (!pw::isAccessDenied(outcome.error))
        win32test::fail("error " + std::to_string(outcome.error) + " is not access denied",
                        __FILE__, __LINE__);
    checkOnlyTheTwoFiles(files);
}

} // namespace

WIN32_TEST(replacingCopyReplacesOrCreatesTheTarget)
{
    const CopyFiles files = prepareFiles(L"replace-free");
    const pw::ReplaceOutcome outcome = pw::copyFileReplacing(files.source, files.destination);
    CHECK(outcome.copied);
    CHECK_EQUAL(outcome.error, DWORD(0));
    CHECK_EQUAL(win32test::readTextFile(files.destination), std::string("new content"));
    checkOnlyTheTwoFiles(files);

    const std::wstring created = folderOf(files.destination) + L"\\created.js";
    CHECK(pw::copyFileReplacing(files.source, created).copied);
    CHECK_EQUAL(win32test::readTextFile(created), std::string("new content"));
    CHECK_EQUAL(win32test::folderEntries(folderOf(files.destination)).size(), size_t(3));
}

WIN32_TEST(replacingCopyOfAHeldFileIsAccessDeniedUntilReleased)
{
    const CopyFiles files = prepareFiles(L"replace-held");
    pw::ScopedHandle holder = holdWithoutSharing(files.destination);
    CHECK(holder.valid());
    checkRefusedAsAccessDenied(files);
    holder.reset();
    CHECK_EQUAL(win32test::readTextFile(files.destination), std::string("old"));
    CHECK(pw::copyFileReplacing(files.source, files.destination).copied);
    CHECK_EQUAL(win32test::readTextFile(files.destination), std::string("new content"));
}

WIN32_TEST(replacingCopyOfAReadOnlyFileIsAccessDenied)
{
    const CopyFiles files = prepareFiles(L"replace-readonly");
    CHECK(SetFileAttributesW(files.destination.c_str(), FILE_ATTRIBUTE_READONLY));
    checkRefusedAsAccessDenied(files);
    SetFileAttributesW(files.destination.c_str(), FILE_ATTRIBUTE_NORMAL);
    CHECK_EQUAL(win32test::readTextFile(files.destination), std::string("old"));
}

WIN32_TEST(replacingCopyKeepsTheReplacedFilesAttributes)
{
    const CopyFiles files = prepareFiles(L"replace-attributes");
    CHECK(SetFileAttributesW(files.destination.c_str(),
                             FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    if (!(GetFileAttributesW(files.destination.c_str()) & FILE_ATTRIBUTE_HIDDEN))
        win32test::skip("the file system here keeps no hidden attribute");
    CHECK(pw::copyFileReplacing(files.source, files.destination).copied);
    CHECK_EQUAL(win32test::readTextFile(files.destination), std::string("new content"));
    CHECK(GetFileAttributesW(files.destination.c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

// Failures that no elevation would mend are told apart from access denied.
WIN32_TEST(replacingCopyFailuresOtherThanAccess)
{
    const CopyFiles files = prepareFiles(L"replace-failures");
    const std::wstring folder = folderOf(files.destination);

    pw::ReplaceOutcome outcome = pw::copyFileReplacing(folder + L"\\missing.js", files.destination);
    CHECK(!outcome.copied);
    CHECK_EQUAL(outcome.error, DWORD(ERROR_FILE_NOT_FOUND));

    CHECK(CreateDirectoryW((folder + L"\\xml").c_str(), nullptr));
    outcome = pw::copyFileReplacing(files.source, folder + L"\\xml");
    CHECK(!outcome.copied);
    CHECK_EQUAL(outcome.error, DWORD(ERROR_DIRECTORY));
    CHECK(win32test::folderExists(folder + L"\\xml"));

    outcome = pw::copyFileReplacing(files.source, folder + L"\\no folder\\page.js");
    CHECK(!outcome.copied);
    CHECK(!pw::isAccessDenied(outcome.error));

    CHECK_EQUAL(win32test::readTextFile(files.destination), std::string("old"));
    CHECK_EQUAL(win32test::folderEntries(folder).size(), size_t(3));
}
