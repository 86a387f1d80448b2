/*
 * Tests a Windows-style directory search over POSIX folders. WideFindFirst takes a folder plus a
 * mask, or a plain path, and fills a TFindRecord; WideFindNext advances it, WideFindClose releases
 * it, and failures are reported through WideLastError. The fixture fills a temporary folder with
 * names that differ in case, extension and leading dot, plus a subfolder. Further cases check
 * attribute bits for links, pipes and read-only files, the FILETIME conversion of an entry's
 * times, and that names that are not UTF-8 survive the trip from search result to opened file.
 */
#include "support/FindRecord.h"
#include "support/FileTime.h"
#include "support/NativePath.h"
#include "support/WideFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "testsupport/TempDir.h"

namespace kelvamor {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::writeFileBytes;

std::u16string wide(const fs::path& path) {
    return FromFilesystemPath(path);
}

std::string narrow(const std::u16string& text) {
    return ToNativePath(text);
}

class FindRecordTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"a.doc", "B.DOC", "c.Doc", "noext", "x.txt", ".hidden", "ab.doc"}) {
            writeFileBytes(dir / name, "data");
        }
        fs::create_directory(dir / "sub");
    }

    // Collects the names in a set, so the order of the directory listing does not matter.
    // WideFindClose is called whether or not the first search found anything.
    std::set<std::string> namesFor(const std::u16string& mask) {
        std::set<std::string> names;
        TFindRecord record;
        if (WideFindFirst(wide(dir.path()) + u"/" + mask, record)) {
            do {
                names.insert(narrow(record.Name));
            } while (WideFindNext(record));
        }
        WideFindClose(record);
        return names;
    }

    TempDir dir;
};

TEST_F(FindRecordTest, MasksMatchWithoutRegardToCase) {
    using Names = std::set<std::string>;
    struct Case {
        std::u16string mask;
        Names expected;
    };
    // Matching ignores case. "*.*" also matches names without a dot, and both "*.*" and "*"
    // include "." and "..". "?" takes exactly one character, so ab.doc fails "?.doc".
    const Case cases[] = {
        {u"*.doc", {"a.doc", "B.DOC", "c.Doc", "ab.doc"}},
        {u"*.DOC", {"a.doc", "B.DOC", "c.Doc", "ab.doc"}},
        {u"?.doc", {"a.doc", "B.DOC", "c.Doc"}},
        {u"*.*", {".", "..", "a.doc", "B.DOC", "c.Doc", "ab.doc", "noext", "x.txt", ".hidden", "sub"}},
        {u"*", {".", "..", "a.doc", "B.DOC", "c.Doc", "ab.doc", "noext", "x.txt", ".hidden", "sub"}},
        {u"NOEXT.*", {"noext"}},
        {u"*x*", {"noext", "x.txt"}},
        {u"a*.d?c", {"a.doc", "ab.doc"}},
        {u"*.xls", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.mask));
        EXPECT_EQ(namesFor(c.mask), c.expected);
    }
}

TEST(FindRecordMasks, NonAsciiNamesMatchByCharacter) {
    TempDir dir;
    writeFileBytes(dir / "ÄRGER.DOC", "");
    // In UTF-16 this name's first character takes two code units.
    writeFileBytes(dir / "\xF0\x9F\x98\x80.doc", ""); // one character outside the 16-bit range
    const auto found = [&](const std::u16string& mask) {
        TFindRecord record;
        const bool result = WideFindFirst(wide(dir.path()) + u"/" + mask, record);
        WideFindClose(record);
        return result ? narrow(record.Name) : std::string();
    };
    // ä matches Ä, so case folding reaches beyond ASCII, and the trailing "*" may match nothing.
    EXPECT_EQ(found(u"ärger.doc*"), "ÄRGER.DOC");
    EXPECT_EQ(found(u"?.doc"), "\xF0\x9F\x98\x80.doc");
    EXPECT_EQ(found(u"??.doc"), "");
}

// A failed first search leaves no handle; WideFindNext then fails, and closing twice is allowed.
TEST_F(FindRecordTest, FailedSearchClosesHarmlessly) {
    TFindRecord record;
    EXPECT_FALSE(WideFindFirst(wide(dir.path()) + u"/*.xls", record));
    EXPECT_FALSE(record.FindHandle);
    EXPECT_FALSE(WideFindNext(record));
    WideFindClose(record);
    WideFindClose(record);

    // A missing folder is reported as path-not-found rather than as an empty result.
    EXPECT_FALSE(WideFindFirst(wide(dir / "missing") + u"/*.*", record));
    EXPECT_EQ(WideLastError(), ERROR_PATH_NOT_FOUND);
    WideFindClose(record);

    TFindRecord neverStarted;
    WideFindClose(neverStarted);
}

// A second WideFindFirst on the same record drops the first search, so only x.txt follows and the
// end reports ERROR_NO_MORE_FILES.
TEST_F(FindRecordTest, ANewSearchReplacesTheOldOne) {
    TFindRecord record;
    ASSERT_TRUE(WideFindFirst(wide(dir.path()) + u"/*.*", record));
    ASSERT_TRUE(WideFindFirst(wide(dir.path()) + u"/x.*", record));
    EXPECT_EQ(record.Name, u"x.txt");
    EXPECT_FALSE(WideFindNext(record));
    EXPECT_EQ(WideLastError(), ERROR_NO_MORE_FILES);
    WideFindClose(record);
}

TEST_F(FindRecordTest, PlainNameFindsThatEntryOnly) {
    TFindRecord record;
    // Without wildcards the path names a single entry; the size 4 is the length of "data" written
    // in SetUp.
    ASSERT_TRUE(WideFindFirst(wide(dir / "B.DOC"), record));
    EXPECT_EQ(record.Name, u"B.DOC");
    EXPECT_EQ(record.Size, 4u);
    EXPECT_FALSE(record.IsDirectory);
    EXPECT_FALSE(WideFindNext(record));
    WideFindClose(record);

    ASSERT_TRUE(WideFindFirst(wide(dir / "sub"), record));
    EXPECT_TRUE(record.IsDirectory);
    WideFindClose(record);

    EXPECT_FALSE(WideFindFirst(wide(dir / "missing.doc"), record));
    WideFindClose(record);
}

TEST_F(FindRecordTest, AttributesInTheWindowsLayout) {
    writeFileBytes(dir / "locked.doc", "x");
    ASSERT_EQ(chmod((dir / "locked.doc").c_str(), 0444), 0);
    fs::create_symlink(dir / "a.doc", dir / "link.doc");
    fs::create_directory_symlink(dir / "sub", dir / "linkdir");
    fs::create_symlink(dir / "gone", dir / "dangling");
    ASSERT_EQ(mkfifo((dir / "pipe.doc").c_str(), 0666), 0);

    struct Case {
        const char* name;
        std::uint32_t attributes;
        bool isDirectory;
        std::uint64_t size;
    };
    // Symbolic links carry the reparse bit plus the target's directory bit. A resolving link
    // reports its target's size (4 for a.doc); a dangling one reports the length of its link text,
    // the path to "gone". A FIFO is a device of size 0.
    const Case cases[] = {
        {"a.doc", FILE_ATTRIBUTE_NORMAL, false, 4},
        {"locked.doc", FILE_ATTRIBUTE_READONLY, false, 1},
        {".hidden", FILE_ATTRIBUTE_HIDDEN, false, 4},
        {"sub", FILE_ATTRIBUTE_DIRECTORY, true, 0},
        {".", FILE_ATTRIBUTE_DIRECTORY, true, 0},
        {"..", FILE_ATTRIBUTE_DIRECTORY, true, 0},
        {"link.doc", FILE_ATTRIBUTE_REPARSE_POINT, false, 4},
        {"linkdir", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY, true, 0},
        {"dangling", FILE_ATTRIBUTE_REPARSE_POINT, false, std::uint64_t(fs::path(dir / "gone").string().size())},
        {"pipe.doc", FILE_ATTRIBUTE_DEVICE, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFindRecord record;
        // The name plus "*" can match more entries: "." also matches ".." and ".hidden". The loop
        // therefore steps on to the exact name.
        ASSERT_TRUE(WideFindFirst(wide(dir.path()) + u"/" + FromNativePath(c.name) + u"*", record));
        while (record.Name != FromNativePath(c.name)) {
            ASSERT_TRUE(WideFindNext(record));
        }
        EXPECT_EQ(record.FindData.Attributes, c.attributes);
        EXPECT_EQ(record.IsDirectory, c.isDirectory);
        EXPECT_EQ(record.Size, c.size);
        EXPECT_EQ(record.FindData.FileSize, c.size);
        WideFindClose(record);
    }
}

TEST_F(FindRecordTest, TimesAreFileTimesOfTheEntry) {
    // 2005-05-18 12:34:56.7891234 UTC, with sub-second digits that FILETIME can hold.
    const timespec written{1116419696, 789123400};
    // 100 ns is exactly one FILETIME tick, the smallest step that survives conversion.
    const timespec accessed{1116419000, 100};
    const timespec times[2] = {accessed, written};
    // utimensat takes the access time first and the modification time second.
    ASSERT_EQ(utimensat(AT_FDCWD, (dir / "a.doc").c_str(), times, 0), 0);

    TFindRecord record;
    ASSERT_TRUE(WideFindFirst(wide(dir / "a.doc"), record));
    EXPECT_EQ(record.FindData.LastWriteTime, 127608932967891234u);
    EXPECT_EQ(record.FindData.LastAccessTime, FileTimeFromTimespec(accessed));
    // The birth time (or, without one, the last write) lies after 2000 and about now. The file
    // system stamps from its own clock, which may run ahead of time()'s coarse second, so "now"
    // is given a minute's room.
    EXPECT_GT(record.FindData.CreationTime, FileTimeFromUnix(946684800, 0));
    EXPECT_LE(record.FindData.CreationTime, FileTimeFromUnix(time(nullptr) + 60, 0));
    WideFindClose(record);
}

TEST(FileTime, ConversionsAgreeWithTheEpochs) {
    // Unix time 0 lies 116444736000000000 ticks after the FILETIME epoch.
    EXPECT_EQ(FileTimeFromUnix(0, 0), 116444736000000000u);
    // Times at or before the FILETIME epoch clamp to 0 instead of wrapping around.
    EXPECT_EQ(FileTimeFromUnix(-FileTimeUnixEpochSeconds, 0), 0u);
    EXPECT_EQ(FileTimeFromUnix(-FileTimeUnixEpochSeconds - 1, 0), 0u);
    // A negative nanosecond part borrows from the seconds: 1 s − 1 ns is 999999999 ns, which
    // truncates to 9999999 ticks.
    EXPECT_EQ(FileTimeFromUnix(1, -1), 116444736000000000u + 9999999u);
    const timespec back = TimespecFromFileTime(127608932967891234u);
    EXPECT_EQ(back.tv_sec, 1116419696);
    EXPECT_EQ(back.tv_nsec, 789123400);
    // The round trip is exact because 789123400 ns is a whole number of ticks.
    EXPECT_EQ(FileTimeFromTimespec(back), 127608932967891234u);
}

TEST_F(FindRecordTest, NamesThatAreNotUtf8CanBeFoundAndOpened) {
    // The name holds a byte that is not valid UTF-8. The wide name the search returns must map
    // back to the same bytes, or the open below would fail.
    writeFileBytes(dir / "caf\xE9.doc", "latin-1 name");
    TFindRecord record;
    ASSERT_TRUE(WideFindFirst(wide(dir.path()) + u"/caf*.doc", record));
    const std::u16string found = wide(dir.path()) + u"/" + record.Name;
    WideFindClose(record);
    TFileHandle handle = WideCreateFile(found, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(handle.valid());
    // 12 is the length of "latin-1 name".
    EXPECT_EQ(handle.size(), 12);
}

} // namespace
} // namespace kelvamor
