// The file calls of the layer on Windows (the suites written on POSIX facts stay on Linux): share
// modes as the system keeps them, the read-only attribute, device names, paths of any length, drives
// and the settings file's place.
#include "support/Drives.h"
#include "support/FileTime.h"
#include "support/NativePath.h"
#include "support/ProgramPaths.h"
#include "support/WideFiles.h"
#include "support/WidePaths.h"
#include "support/windows/ExtendedPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "testsupport/TempDir.h"
#include "testsupport/WorkingFolder.h"

namespace kelvamor {
namespace {

namespace fs = std::filesystem;
using test::readFileBytes;
using test::TempDir;
using test::writeFileBytes;

// Converts a filesystem path into the UTF-16 form the layer's calls take.
std::u16string wide(const fs::path& path) {
    return FromFilesystemPath(path);
}

// Opens with normal attributes and, by default, OPEN_EXISTING, so a missing file fails instead of
// being created.
TFileHandle openFile(const std::u16string& path, std::uint32_t access, std::uint32_t share,
                     std::uint32_t disposition = OPEN_EXISTING) {
    return WideCreateFile(path, access, share, disposition, FILE_ATTRIBUTE_NORMAL);
}

// Each test gets a fresh folder holding doc.doc with the eight bytes "original". dir is declared
// before file, so it is built first and file can be derived from it.
class WindowsFilesTest : public testing::Test {
protected:
    void SetUp() override { writeFileBytes(file, "original"); }

    TempDir dir;
    fs::path file = dir / "doc.doc";
};

TEST_F(WindowsFilesTest, DispositionsCreateOpenAndTruncate) {
    const std::u16string created = wide(dir / "new.doc");
    {
        TFileHandle handle = openFile(created, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
        ASSERT_TRUE(handle.valid());
        EXPECT_TRUE(handle.write("abc", 3));
    }
    EXPECT_EQ(readFileBytes(dir / "new.doc"), "abc");
    // A second CREATE_NEW on an existing name fails with ERROR_FILE_EXISTS. The later handles are
    // temporaries, closed at the end of each statement before the content is read. OPEN_ALWAYS
    // keeps the three bytes, while CREATE_ALWAYS and TRUNCATE_EXISTING empty the file.
    EXPECT_FALSE(openFile(created, GENERIC_WRITE, 0, CREATE_NEW).valid());
    EXPECT_EQ(WideLastError(), ERROR_FILE_EXISTS);
    EXPECT_TRUE(openFile(created, GENERIC_WRITE, 0, OPEN_ALWAYS).valid());
    EXPECT_EQ(readFileBytes(dir / "new.doc"), "abc");
    EXPECT_TRUE(openFile(created, GENERIC_WRITE, 0, CREATE_ALWAYS).valid());
    EXPECT_EQ(readFileBytes(dir / "new.doc"), "");
    EXPECT_TRUE(openFile(wide(file), GENERIC_WRITE, 0, TRUNCATE_EXISTING).valid());
    EXPECT_EQ(readFileBytes(file), "");
}

TEST_F(WindowsFilesTest, FailuresCarryTheSystemsCodes) {
    fs::create_directory(dir / "folder.doc");
    struct Case {
        const char* label;
        std::u16string path;
        std::uint32_t access;
        std::uint32_t disposition;
        std::uint32_t error;
    };
    // Each failure must report the same code through the handle and through WideLastError. A
    // folder and the device name NUL both give ERROR_ACCESS_DENIED. An embedded zero gives
    // ERROR_INVALID_NAME instead of opening doc.doc. Afterwards doc.doc must still hold
    // "original".
    const Case cases[] = {
        {"missing file", wide(dir / "missing.doc"), GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {"missing folder", wide(dir / "nowhere" / "x.doc"), GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {"folder", wide(dir / "folder.doc"), GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"device name", u"NUL", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"bad disposition", wide(file), GENERIC_READ, 9, ERROR_INVALID_PARAMETER},
        {"truncate without write access", wide(file), GENERIC_READ, TRUNCATE_EXISTING, ERROR_INVALID_PARAMETER},
        {"empty name", u"", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {"zero in the name", wide(file) + std::u16string(1, u'\0') + u"x", GENERIC_READ, OPEN_EXISTING,
         ERROR_INVALID_NAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TFileHandle handle = openFile(c.path, c.access, FILE_SHARE_READ, c.disposition);
        EXPECT_FALSE(handle.valid());
        EXPECT_EQ(handle.error(), c.error);
        EXPECT_EQ(WideLastError(), c.error);
    }
    EXPECT_EQ(readFileBytes(file), "original");
}

TEST_F(WindowsFilesTest, ReadOnlyAttributeRefusesWriting) {
    // Removing every write permission through std::filesystem sets the read-only attribute, as the
    // next check confirms.
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_NE(WideFileAttributes(wide(file)) & FILE_ATTRIBUTE_READONLY, 0u);
    // Every disposition asking for write access is refused with ERROR_ACCESS_DENIED, CREATE_ALWAYS
    // and TRUNCATE_EXISTING included. The content stays, and reading alone still works.
    for (const std::uint32_t disposition : {OPEN_EXISTING, OPEN_ALWAYS, CREATE_ALWAYS, TRUNCATE_EXISTING}) {
        SCOPED_TRACE(disposition);
        TFileHandle handle = openFile(wide(file), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, disposition);
        EXPECT_FALSE(handle.valid());
        EXPECT_EQ(handle.error(), ERROR_ACCESS_DENIED);
    }
    EXPECT_EQ(readFileBytes(file), "original");
    EXPECT_TRUE(openFile(wide(file), GENERIC_READ, FILE_SHARE_READ).valid());

    // Whoever creates a read-only file may still fill it.
    TFileHandle created = WideCreateFile(wide(dir / "ro.doc"), GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(created.valid());
    EXPECT_TRUE(created.write("x", 1));
    created.close();
    // Once closed, the new file's read-only attribute refuses a later writer.
    EXPECT_FALSE(openFile(wide(dir / "ro.doc"), GENERIC_WRITE, 0).valid());
    // Write permission is given back to both files, so nothing read-only is left in the folder.
    fs::permissions(dir / "ro.doc", fs::perms::owner_write, fs::perm_options::add);
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(WindowsFilesTest, ShareModesAreTheSystems) {
    struct Case {
        const char* label;
        std::uint32_t firstAccess, firstShare, secondAccess, secondShare;
        bool secondOpens;
    };
    // R and W are access rights; SR and SW are share modes.
    constexpr std::uint32_t R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE;
    // The second open succeeds only if the first handle's share mode allows the second's access,
    // and the second's share mode allows the access the first already holds. For example, a writer
    // sharing only reads blocks a reader that also shares only reads.
    const Case cases[] = {
        {"two readers sharing reads", R, SR, R, SR, true},
        {"reader keeps writers out", R, SR, W, SR, false},
        {"writer keeps readers that deny writing out", W, SR, R, SR, false},
        {"exclusive keeps readers out", R | W, 0, R, SR | SW, false},
        {"reader keeps an exclusive reader out", R, SR | SW, R, 0, false},
        {"full sharing", R, SR | SW, R, SR | SW, true},
        {"writers that share writing open together", W, SR | SW, W, SR | SW, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TFileHandle first = openFile(wide(file), c.firstAccess, c.firstShare);
        ASSERT_TRUE(first.valid());
        TFileHandle second = openFile(wide(file), c.secondAccess, c.secondShare);
        EXPECT_EQ(second.valid(), c.secondOpens);
        // After a refusal, the first handle is closed and the same open is retried, showing that
        // the refusal came from that handle. When both opens succeed, both handles close at the
        // end of the iteration.
        if (!c.secondOpens) {
            EXPECT_EQ(second.error(), ERROR_SHARING_VIOLATION);
            first.close();
            EXPECT_TRUE(openFile(wide(file), c.secondAccess, c.secondShare).valid()) << "free again once closed";
        }
    }
    // A refused CREATE_ALWAYS leaves the content.
    TFileHandle reader = openFile(wide(file), GENERIC_READ, FILE_SHARE_READ);
    EXPECT_FALSE(openFile(wide(file), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS).valid());
    EXPECT_EQ(readFileBytes(file), "original");
    // Changing the times is refused by the same open reader.
    EXPECT_FALSE(WideSetFileTimes(wide(file), 0, 0, FileTimeFromUnix(1, 0)));
    EXPECT_EQ(WideLastError(), ERROR_SHARING_VIOLATION);
}

TEST_F(WindowsFilesTest, HandleReadsWritesAndMoves) {
    TFileHandle handle = openFile(wide(file), GENERIC_READ | GENERIC_WRITE, 0);
    ASSERT_TRUE(handle.valid());
    // Five bytes written at offset 8, the end of "original", grow the file to 13. Reading from
    // offset 4 then returns the 9 bytes up to the end, though the buffer holds 32.
    EXPECT_TRUE(handle.writeAt(8, "+tail", 5));
    EXPECT_EQ(handle.size(), 13);
    char buffer[32] = {};
    EXPECT_EQ(handle.readAt(4, buffer, sizeof buffer), 9);
    EXPECT_EQ(std::string(buffer, 9), "inal+tail");
    EXPECT_EQ(handle.readAt(100, buffer, sizeof buffer), 0) << "past the end";
    // resize(4) leaves "orig". After seek(1), a plain read gets the last three bytes, so read
    // counts from the position seek set.
    EXPECT_TRUE(handle.resize(4));
    EXPECT_TRUE(handle.seek(1));
    EXPECT_EQ(handle.read(buffer, sizeof buffer), 3);
    EXPECT_EQ(std::string(buffer, 3), "rig");
    EXPECT_TRUE(handle.flush());

    // Moving leaves the source invalid. Closing twice is allowed, and a read on the closed handle
    // returns -1 with ERROR_INVALID_HANDLE.
    TFileHandle moved = std::move(handle);
    EXPECT_FALSE(handle.valid());
    EXPECT_TRUE(moved.valid());
    EXPECT_TRUE(moved.close());
    EXPECT_TRUE(moved.close());
    EXPECT_EQ(moved.read(buffer, 1), -1);
    EXPECT_EQ(moved.error(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(openFile(wide(file), GENERIC_READ, 0).valid()) << "closed for good";
}

TEST_F(WindowsFilesTest, TimesAttributesAndFolders) {
    // Both times have a sub-second part, and the search record must return them exactly.
    const std::uint64_t accessed = FileTimeFromUnix(1116419000, 123456700);
    const std::uint64_t written = FileTimeFromUnix(1116419696, 789123400);
    ASSERT_TRUE(WideSetFileTimes(wide(file), 0, accessed, written));
    TFindRecord record;
    ASSERT_TRUE(WideFindFirst(wide(file), record));
    EXPECT_EQ(record.FindData.LastAccessTime, accessed);
    EXPECT_EQ(record.FindData.LastWriteTime, written);
    // The size is the eight bytes of "original".
    EXPECT_EQ(record.Size, 8u);
    WideFindClose(record);
    EXPECT_FALSE(WideSetFileTimes(wide(dir / "missing.doc"), 0, accessed, written));

    fs::create_directory(dir / "sub");
    EXPECT_EQ(WideFileAttributes(wide(dir / "sub")) & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    // A trailing backslash still names the folder.
    EXPECT_EQ(WideFileAttributes(wide(dir / "sub") + u"\\") & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    // A missing last component gives ERROR_FILE_NOT_FOUND; a missing parent gives
    // ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(WideFileAttributes(wide(dir / "missing")), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(WideLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(WideFileAttributes(wide(dir / "missing" / "x")), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(WideLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_TRUE(WideFileExists(wide(file)));
    // WideFileExists is false for a folder and for an empty name. WideDirectoryExists is the call
    // that accepts folders.
    EXPECT_FALSE(WideFileExists(wide(dir / "sub")));
    EXPECT_TRUE(WideDirectoryExists(wide(dir / "sub")));
    EXPECT_FALSE(WideFileExists(u""));

    // A name with spaces and a non-ASCII letter is created. A second attempt reports
    // ERROR_ALREADY_EXISTS, and a missing parent is not created along the way.
    EXPECT_TRUE(WideCreateDirectory(wide(dir.path() / u"Neuer Ordner ä")));
    EXPECT_FALSE(WideCreateDirectory(wide(dir.path() / u"Neuer Ordner ä")));
    EXPECT_EQ(WideLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(WideCreateDirectory(wide(dir / "a" / "b")));
    EXPECT_EQ(WideLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(WindowsFilesTest, SearchMatchesTheMaskWithoutShortNames) {
    for (const char* name : {"A.DOC", "b.doc", "c.docx", "d.xls"})
        writeFileBytes(dir / name, "x");
    fs::create_directory(dir / "folder.doc");
    // Collects every name found and checks that the search ended with ERROR_FILE_NOT_FOUND when
    // nothing matched, or ERROR_NO_MORE_FILES otherwise. The names are sorted so the comparison
    // does not depend on the order of entries.
    const auto found = [&](const std::u16string& pattern) {
        std::vector<std::u16string> names;
        TFindRecord record;
        for (bool more = WideFindFirst(pattern, record); more; more = WideFindNext(record))
            names.push_back(record.Name);
        EXPECT_EQ(WideLastError(), names.empty() ? ERROR_FILE_NOT_FOUND : ERROR_NO_MORE_FILES);
        std::sort(names.begin(), names.end());
        return names;
    };
    // The mask matches without regard to case and takes folders too. c.docx stays out, although
    // its extension begins with doc.
    EXPECT_EQ(found(wide(dir.path()) + u"\\*.doc"),
              (std::vector<std::u16string>{u"A.DOC", u"b.doc", u"doc.doc", u"folder.doc"}));
    EXPECT_EQ(found(wide(dir.path()) + u"\\*.ppt"), std::vector<std::u16string>{});
    {
        // The current folder is changed only for this block, so the relative mask resolves inside
        // dir.
        const test::WorkingFolder here(dir.path());
        EXPECT_EQ(found(u"?.xls"), std::vector<std::u16string>{u"d.xls"}) << "relative to the current folder";
    }

    TFindRecord record;
    // A plain name returns that one entry, here a folder, and the next call ends the search.
    ASSERT_TRUE(WideFindFirst(wide(dir / "folder.doc"), record));
    EXPECT_TRUE(record.IsDirectory);
    EXPECT_FALSE(WideFindNext(record)) << "a plain name finds that one entry";
    EXPECT_EQ(WideLastError(), ERROR_NO_MORE_FILES);
    // A missing folder in the mask gives ERROR_PATH_NOT_FOUND, unlike a mask that simply matches
    // nothing.
    EXPECT_FALSE(WideFindFirst(wide(dir / "nowhere") + u"\\*", record));
    EXPECT_EQ(WideLastError(), ERROR_PATH_NOT_FOUND);
    // Closing the record twice must be accepted.
    WideFindClose(record);
    WideFindClose(record);
}

TEST_F(WindowsFilesTest, PathsLongerThanMaxPathWork) {
    // Two folders of 120 characters and a file of 80: beyond the 260 of the calls without "\\?\".
    const std::u16string first = wide(dir.path()) + u"\\" + std::u16string(120, u'f');
    const std::u16string second = first + u"\\" + std::u16string(120, u's');
    // The file name is 76 letters plus ".doc", 80 in all, and the search must return it in full.
    const std::u16string name = second + u"\\" + std::u16string(76, u'n') + u".doc";
    // Makes sure the path exceeds the limit whatever the length of the temporary folder's path.
    ASSERT_GT(name.size(), 300u);
    ASSERT_TRUE(WideCreateDirectory(first));
    ASSERT_TRUE(WideCreateDirectory(second));
    {
        TFileHandle handle = openFile(name, GENERIC_WRITE, 0, CREATE_NEW);
        ASSERT_TRUE(handle.valid()) << WideLastError();
        EXPECT_TRUE(handle.write("long", 4));
    }
    EXPECT_TRUE(WideFileExists(name));
    EXPECT_EQ(WideFileSize(name), 4u);
    TFindRecord record;
    ASSERT_TRUE(WideFindFirst(second + u"\\*.doc", record));
    EXPECT_EQ(record.Name.size(), 80u);
    WideFindClose(record);
    // Setting times must also reach the long path.
    ASSERT_TRUE(WideSetFileTimes(name, 0, 0, FileTimeFromUnix(1200000000, 0)));
}

TEST(ExtendedPath, DrivesSharesAndRelativePathsTakeTheLongForm) {
    struct Case {
        std::u16string_view path;
        std::wstring_view expected;
    };
    // The long form turns slashes into backslashes and removes "." and "..". A UNC path becomes
    // "\\?\UNC\" plus server and share. A path already in long form is kept literally, dots
    // included, and a device path and the empty string come back unchanged.
    const Case cases[] = {
        {u"C:\\Docs\\a.doc", L"\\\\?\\C:\\Docs\\a.doc"},
        {u"C:/Docs/./old/../a.doc", L"\\\\?\\C:\\Docs\\a.doc"},
        {u"\\\\server\\share\\a.doc", L"\\\\?\\UNC\\server\\share\\a.doc"},
        {u"\\\\?\\C:\\kept as it is\\..", L"\\\\?\\C:\\kept as it is\\.."},
        {u"\\\\.\\PhysicalDrive0", L"\\\\.\\PhysicalDrive0"},
        {u"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToNativePath(c.path));
        EXPECT_EQ(ExtendedLengthPath(c.path), c.expected);
    }
    // A relative name is resolved against the current folder before the prefix is added.
    const std::wstring current = ExtendedLengthPath(u"a.doc");
    EXPECT_TRUE(current.starts_with(L"\\\\?\\"));
    EXPECT_TRUE(current.ends_with(L"\\a.doc"));
    // OrdinaryPath removes the prefix from drive and UNC paths and leaves an ordinary path alone.
    EXPECT_EQ(OrdinaryPath(u"\\\\?\\C:\\x"), u"C:\\x");
    EXPECT_EQ(OrdinaryPath(u"\\\\?\\UNC\\server\\share"), u"\\\\server\\share");
    EXPECT_EQ(OrdinaryPath(u"C:\\x"), u"C:\\x");
}

TEST(WindowsPaths, SeparatorsAndDriveColons) {
    EXPECT_EQ(IncludeTrailingBackslash(u"C:"), u"C:\\");
    EXPECT_EQ(IncludeTrailingBackslash(u"C:\\Docs\\"), u"C:\\Docs\\");
    EXPECT_EQ(ExcludeTrailingBackslash(u"C:\\Docs\\"), u"C:\\Docs");
    // Windows takes '/' as a separator too: a path that ends in one is not given a second.
    EXPECT_EQ(IncludeTrailingBackslash(u"C:/Docs/"), u"C:/Docs/");
    EXPECT_EQ(ExcludeTrailingBackslash(u"C:/Docs/"), u"C:/Docs");
    EXPECT_EQ(WideExtractFileName(u"C:\\Docs\\a.doc"), u"a.doc");
    // With a drive and no separator, the colon ends the folder part: "C:a.doc" splits into "C:"
    // and "a.doc".
    EXPECT_EQ(WideExtractFileName(u"C:a.doc"), u"a.doc");
    EXPECT_EQ(WideExtractFilePath(u"C:a.doc"), u"C:");
    // The folder part keeps whichever separator ended it, here a slash.
    EXPECT_EQ(WideExtractFilePath(u"\\\\server\\share/a.doc"), u"\\\\server\\share/");
    // Characters above U+FFFF survive the round trip through std::filesystem::path.
    EXPECT_EQ(FromFilesystemPath(ToFilesystemPath(u"C:\\Ä\\😀.doc")), u"C:\\Ä\\😀.doc");
}

TEST(WindowsDrives, TheSystemDriveIsAFixedDrive) {
    const std::vector<TDrive> drives = WideDriveList();
    // Relies on C: being a fixed drive on the machine running the suite. An empty name has no
    // root.
    EXPECT_TRUE(std::any_of(drives.begin(), drives.end(), [](const TDrive& drive) {
        return drive.RootPath == u"C:\\" && drive.DriveType == DRIVE_FIXED;
    }));
    EXPECT_EQ(WideGetDriveType(u"C:"), DRIVE_FIXED);
    EXPECT_EQ(WideGetDriveType(u""), DRIVE_NO_ROOT_DIR);
}

TEST(WindowsProgramPaths, ProgramFolderAndSettingsFile) {
    const std::u16string program = ApplicationFileName();
    // The executable's path comes back in ordinary form, without the long-path prefix.
    EXPECT_TRUE(program.ends_with(u"WindowsFilesTest.exe")) << ToNativePath(program);
    EXPECT_EQ(program.find(u"\\\\?\\"), std::u16string::npos);
    // A backslash is appended, but an empty folder stays empty rather than becoming a root.
    EXPECT_EQ(ProgramDataFolder(u"D:\\Kelvamor"), u"D:\\Kelvamor\\");
    EXPECT_EQ(ProgramDataFolder(u""), u"");

    struct Case {
        const char* label;
        bool fileBeside, languagesBeside, writable;
        std::u16string configHome;
        std::u16string expected;
    };
    // A settings file beside the executable is used first. Otherwise, with the languages beside
    // it, a writable executable folder keeps the file there. A read-only one moves it into a
    // Kelvamor folder under ConfigHome, or back beside the executable when ConfigHome is empty.
    const Case cases[] = {
        {"a settings file beside wins", true, false, false, u"C:\\AppData", u"D:\\K\\Kelvamor.cfg"},
        {"a writable folder of its own", false, true, true, u"C:\\AppData", u"D:\\K\\Kelvamor.cfg"},
        {"installed read-only", false, true, false, u"C:\\AppData", u"C:\\AppData\\Kelvamor\\Kelvamor.cfg"},
        {"no application data", false, true, false, u"", u"D:\\K\\Kelvamor.cfg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The folder already ends in a backslash, and the expected paths are built directly on it.
        TSettingsFileFacts facts;
        facts.ExecutableFolder = u"D:\\K\\";
        facts.FileBesideExecutable = c.fileBeside;
        facts.LanguagesBesideExecutable = c.languagesBeside;
        facts.ExecutableFolderWritable = c.writable;
        facts.ConfigHome = c.configHome;
        EXPECT_EQ(ChooseSettingsFile(facts), c.expected);
    }
    const TempDir dir;
    // A fresh temporary folder must be reported writable, and the file used to find that out must
    // be removed again.
    EXPECT_TRUE(GatherSettingsFileFacts(wide(dir.path())).ExecutableFolderWritable);
    EXPECT_TRUE(fs::is_empty(dir.path())) << "the probe file is gone";
}

} // namespace
} // namespace kelvamor
