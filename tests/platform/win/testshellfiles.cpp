// Shell folder deletion and the documents folder.
#include "win32test.h"

#include "platform/win/documentsfolder.h"
#include "platform/win/folderdelete.h"

#include <algorithm>

namespace pw = platform::win;

WIN32_TEST(folderTreeIsDeletedThroughTheShell)
{
    const std::wstring root = win32test::scratchFolder(L"delete");
    const std::wstring tree = root + L"\\tupdates\\html\\ready";
    CreateDirectoryW((root + L"\\tupdates").c_str(), nullptr);
    CreateDirectoryW((root + L"\\tupdates\\html").c_str(), nullptr);
    CreateDirectoryW(tree.c_str(), nullptr);
    CreateDirectoryW((tree + L"\\xml").c_str(), nullptr);
    CHECK(win32test::writeTextFile(tree + L"\\index.html", "<html>"));
    CHECK(win32test::writeTextFile(tree + L"\\xml\\configuration.xml", "<conf/>"));
    CHECK(win32test::writeTextFile(root + L"\\tupdates\\html\\keep.txt", "keep"));

    // Forward slashes, as Qt paths have them, are turned into native ones.
    std::wstring qtStyle = tree;
    std::replace(qtStyle.begin(), qtStyle.end(), L'\\', L'/');
    CHECK(pw::deleteFolderTree(qtStyle));
    CHECK(!win32test::folderExists(tree));
    CHECK(win32test::fileExists(root + L"\\tupdates\\html\\keep.txt"));
    // A folder that is gone already is reported, not deleted twice.
    CHECK(!pw::deleteFolderTree(tree));
}

WIN32_TEST(folderDeleteRefusesPathsItCannotTrust)
{
    const std::wstring root = win32test::scratchFolder(L"delete-refused");
    CHECK(win32test::writeTextFile(root + L"\\file.txt", "x"));
    SetCurrentDirectoryW(root.c_str());
    CHECK(!pw::deleteFolderTree(L""));
    CHECK(!pw::deleteFolderTree(L"file.txt"));
    // One unit over the limit (absolute, so only the length is wrong).
    CHECK(!pw::deleteFolderTree(L"C:\\" + std::wstring(pw::kFolderDeletePathLimit - 2, L'a')));
    CHECK(win32test::fileExists(root + L"\\file.txt"));
    SetCurrentDirectoryW(L"C:\\");
}

WIN32_TEST(documentsFolderExists)
{
    const std::wstring folder = pw::documentsFolder();
    CHECK(!folder.empty());
    CHECK(win32test::folderExists(folder));
}
