/*
 * Tests the Windows-style file calls built on POSIX: WideCreateFile with its access, share and
 * disposition flags, the TFileHandle it returns, and the path-based helpers for size, times,
 * attributes, folders and the program's own path. Paths go through wide, which turns a filesystem
 * path into the UTF-16 string these calls take. Each failure is checked against a Windows error
 * code, on the handle and through WideLastError. The fixture gives each test a fresh folder
 * holding doc.doc with the 8 bytes "original", which several tests reread to show that a refused
 * call left it untouched.
 */
#include "support/WideFiles.h"
#include "support/FileTime.h"
#include "support/posix/FileHandlePlatform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testsupport/TempDir.h"

namespace kelvamor {
namespace {

namespace fs = std::filesystem;
using test::readFileBytes;
using test::TempDir;
using test::writeFileBytes;

// Converts with FromFilesystemPath, so names with non-ASCII characters reach the calls in UTF-16.
std::u16string wide(const fs::path& path) {
    return FromFilesystemPath(path);
}

// Always passes FILE_ATTRIBUTE_NORMAL and defaults to OPEN_EXISTING, so only tests that create
// files pass a disposition.
TFileHandle openFile(const fs::path& path, std::uint32_t access, std::uint32_t share,
                     std::uint32_t disposition = OPEN_EXISTING) {
    return WideCreateFile(wide(path), access, share, disposition, FILE_ATTRIBUTE_NORMAL);
}

class WideFilesTest : public testing::Test {
protected:
    void SetUp() override { writeFileBytes(file, "original"); }

    TempDir dir;
    // Initialised from dir, which is declared first and therefore constructed first.
    fs::path file = dir / "doc.doc";
};

// --- Opening and creating ---

TEST_F(WideFilesTest, DispositionsCreateOpenAndTruncate) {
    {
        TFileHandle handle = openFile(dir / "new.doc", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
        ASSERT_TRUE(handle.valid());
        EXPECT_TRUE(handle.write("abc", 3));
    }
    EXPECT_EQ(readFileBytes(dir / "new.doc"), "abc");
    // CREATE_NEW refuses an existing file and sets ERROR_FILE_EXISTS.
    EXPECT_FALSE(openFile(dir / "new.doc", GENERIC_WRITE, 0, CREATE_NEW).valid());
    EXPECT_EQ(WideLastError(), ERROR_FILE_EXISTS);

    // OPEN_ALWAYS opens the existing file without cutting it; CREATE_ALWAYS below empties it.
    EXPECT_TRUE(openFile(dir / "new.doc", GENERIC_WRITE, 0, OPEN_ALWAYS).valid());
    EXPECT_EQ(readFileBytes(dir / "new.doc"), "abc");
    EXPECT_TRUE(openFile(dir / "new.doc", GENERIC_WRITE, 0, CREATE_ALWAYS).valid());
    EXPECT_EQ(readFileBytes(dir / "new.doc"), "");
    // OPEN_ALWAYS also creates a missing file.
    EXPECT_TRUE(openFile(dir / "other.doc", GENERIC_WRITE, 0, OPEN_ALWAYS).valid());
    EXPECT_TRUE(fs::exists(dir / "other.doc"));
    // TRUNCATE_EXISTING cuts the fixture's 8-byte file to zero.
    EXPECT_TRUE(openFile(file, GENERIC_WRITE, 0, TRUNCATE_EXISTING).valid());
    EXPECT_EQ(readFileBytes(file), "");
}

TEST_F(WideFilesTest, FailuresCarryWindowsCodes) {
    // A FIFO: opening it for reading would wait for a writer, so the call must refuse it without
    // blocking.
    ASSERT_EQ(mkfifo((dir / "pipe.doc").c_str(), 0666), 0);
    fs::create_directory(dir / "folder.doc");
    struct Case {
        const char* label;
        fs::path path;
        std::uint32_t access;
        std::uint32_t disposition;
        std::uint32_t error;
    };
    const Case cases[] = {
        {"missing file", dir / "missing.doc", GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {"missing folder", dir / "nowhere" / "x.doc", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {"create in missing folder", dir / "nowhere" / "x.doc", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {"folder", dir / "folder.doc", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"pipe (must not block)", dir / "pipe.doc", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"bad disposition", file, GENERIC_READ, 9, ERROR_INVALID_PARAMETER},
        {"truncate without write access", file, GENERIC_READ, TRUNCATE_EXISTING, ERROR_INVALID_PARAMETER},
    };
    // Each case opens with FILE_SHARE_READ and expects the same code on the handle and in
    // WideLastError.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TFileHandle handle = openFile(c.path, c.access, FILE_SHARE_READ, c.disposition);
        EXPECT_FALSE(handle.valid());
        EXPECT_EQ(handle.error(), c.error);
        EXPECT_EQ(WideLastError(), c.error);
    }
    // An empty path counts as a missing path.
    EXPECT_EQ(WideCreateFile(u"", GENERIC_READ, 0, OPEN_EXISTING, 0).error(), ERROR_PATH_NOT_FOUND);
    // A NUL unit inside the name cannot reach a POSIX path and is reported as ERROR_INVALID_NAME.
    EXPECT_EQ(WideCreateFile(wide(file) + std::u16string(1, u'\0') + u"x", GENERIC_READ, 0, OPEN_EXISTING, 0).error(),
              ERROR_INVALID_NAME);
    // None of the refused opens, including TRUNCATE_EXISTING without write access, changed the
    // fixture file.
    EXPECT_EQ(readFileBytes(file), "original");
}

TEST_F(WideFilesTest, ReadOnlyFileIsRefusedForWritingEvenForTheSuperUser) {
    // 0444 leaves no write bit for anyone; the refusal is expected even when running as the
    // superuser, whom the permission bits alone would not stop.
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    for (const std::uint32_t disposition : {OPEN_EXISTING, OPEN_ALWAYS, CREATE_ALWAYS, TRUNCATE_EXISTING}) {
        SCOPED_TRACE(disposition);
        TFileHandle handle = openFile(file, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, disposition);
        EXPECT_FALSE(handle.valid());
        EXPECT_EQ(handle.error(), ERROR_ACCESS_DENIED);
    }
    EXPECT_EQ(readFileBytes(file), "original");
    EXPECT_TRUE(openFile(file, GENERIC_READ, FILE_SHARE_READ).valid());
    // Setting times needs write access too, so it fails on the read-only file.
    EXPECT_FALSE(WideSetFileTimes(wide(file), 0, 0, FileTimeFromUnix(1, 0)));

    // Whoever creates a read-only file may still fill it.
    TFileHandle created = WideCreateFile(wide(dir / "ro.doc"), GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_READONLY);
    // FILE_ATTRIBUTE_READONLY takes effect only on later opens: the creating handle still writes,
    // while the reopen for writing below fails.
    ASSERT_TRUE(created.valid());
    EXPECT_TRUE(created.write("x", 1));
    created.close();
    EXPECT_FALSE(openFile(dir / "ro.doc", GENERIC_WRITE, 0).valid());
}

TEST_F(WideFilesTest, SymbolicLinkOpensItsTarget) {
    // The link holds an absolute target, since file is a full path.
    fs::create_symlink(file, dir / "link.doc");
    TFileHandle handle = openFile(dir / "link.doc", GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(handle.valid());
    char buffer[16] = {};
    // read returns the byte count, 8, though the buffer holds 16.
    EXPECT_EQ(handle.read(buffer, sizeof buffer), 8);
    EXPECT_EQ(std::string(buffer, 8), "original");
}

// --- Share modes ---

TEST_F(WideFilesTest, ShareModesExcludeOtherHandles) {
    struct Case {
        const char* label;
        std::uint32_t firstAccess, firstShare, secondAccess, secondShare;
        bool secondOpens;
    };
    // Short names keep each case of the table on one line.
    constexpr std::uint32_t R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE;
    const Case cases[] = {
        {"two readers sharing reads", R, SR, R, SR, true},
        {"reader keeps writers out", R, SR, W, SR, false},
        {"reader keeps read-write out", R, SR, R | W, SR | SW, false},
        {"writer keeps readers out", W, SR, R, SR, false},
        {"exclusive keeps readers out", R | W, 0, R, SR | SW, false},
        {"exclusive reader keeps readers out", R, 0, R, SR | SW, false},
        {"reader keeps exclusive out", R, SR | SW, R, 0, false},
        {"full sharing", R, SR | SW, R, SR | SW, true},
        // Stricter than Windows, on purpose: flock cannot tell these writers apart.
        {"writers exclude each other even when sharing", W, SR | SW, W, SR | SW, false},
    };
    // first is opened fresh for each case and closed at the end of the iteration, so cases never
    // see each other's handles.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TFileHandle first = openFile(file, c.firstAccess, c.firstShare);
        ASSERT_TRUE(first.valid());
        TFileHandle second = openFile(file, c.secondAccess, c.secondShare);
        EXPECT_EQ(second.valid(), c.secondOpens);
        // A refused second open must report ERROR_SHARING_VIOLATION, and the same open must
        // succeed once the first handle is closed.
        if (!c.secondOpens) {
            EXPECT_EQ(second.error(), ERROR_SHARING_VIOLATION);
            first.close();
            EXPECT_TRUE(openFile(file, c.secondAccess, c.secondShare).valid()) << "free again once closed";
        }
    }
}

TEST_F(WideFilesTest, RefusedCreateAlwaysLeavesTheContent) {
    TFileHandle reader = openFile(file, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(reader.valid());
    // The refused CREATE_ALWAYS must not have emptied the file before noticing the reader's share
    // mode.
    EXPECT_FALSE(openFile(file, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS).valid());
    EXPECT_EQ(readFileBytes(file), "original");
    // Setting times is refused too while the reader keeps writers out, with
    // ERROR_SHARING_VIOLATION.
    EXPECT_FALSE(WideSetFileTimes(wide(file), 0, 0, FileTimeFromUnix(1, 0)));
    EXPECT_EQ(WideLastError(), ERROR_SHARING_VIOLATION);
}

// --- The handle ---

TEST_F(WideFilesTest, HandleClosesExactlyOnceAndMoves) {
    TFileHandle handle = openFile(file, GENERIC_READ, FILE_SHARE_READ);
    // The platform part exposes the underlying POSIX descriptor, checked directly with fcntl
    // below.
    const int fd = handle.platform()->file.get();
    ASSERT_GE(fd, 0);
    // The descriptor is close-on-exec, so a child process started by exec does not inherit it.
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    TFileHandle moved = std::move(handle);
    EXPECT_FALSE(handle.valid());
    EXPECT_EQ(moved.platform()->file.get(), fd);
    // Assigning to the moved-from handle must leave fd open, since it now belongs to moved.
    handle = TFileHandle();
    EXPECT_NE(fcntl(fd, F_GETFD), -1) << "the moved-from handle must not close it";
    EXPECT_TRUE(moved.close());
    // fcntl returning -1 shows the descriptor is closed.
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
    // Closing a second time still reports success and does nothing.
    EXPECT_TRUE(moved.close());
    EXPECT_FALSE(moved.valid());
}

TEST_F(WideFilesTest, PositionedReadsWritesAndSize) {
    TFileHandle handle = openFile(file, GENERIC_READ | GENERIC_WRITE, 0);
    ASSERT_TRUE(handle.valid());
    // Writing 5 bytes at offset 8, just past "original", grows the file to 13.
    EXPECT_TRUE(handle.writeAt(8, "+tail", 5));
    EXPECT_EQ(handle.size(), 13);
    char buffer[32] = {};
    // Reading 32 bytes from offset 4 returns only the 9 that exist: "inal" plus "+tail".
    EXPECT_EQ(handle.readAt(4, buffer, sizeof buffer), 9);
    EXPECT_EQ(std::string(buffer, 9), "inal+tail");
    // After cutting to 4 bytes ("orig") and seeking to 1, a read returns the remaining 3, "rig".
    EXPECT_TRUE(handle.resize(4));
    EXPECT_TRUE(handle.seek(1));
    EXPECT_EQ(handle.read(buffer, sizeof buffer), 3);
    EXPECT_EQ(std::string(buffer, 3), "rig");
    EXPECT_TRUE(handle.flush());

    TFileHandle reader = openFile(dir / "x", GENERIC_READ, 0);
    // Opening a missing file gives an invalid handle; reading through it returns -1 and
    // ERROR_INVALID_HANDLE.
    EXPECT_EQ(reader.read(buffer, 1), -1);
    EXPECT_EQ(reader.error(), ERROR_INVALID_HANDLE);
}

// --- Sizes, times, attributes, folders ---

TEST_F(WideFilesTest, FiveGigabyteSizeIsFullSixtyFourBits) {
    // 5 << 30 is 5,368,709,120 bytes, above the 4,294,967,295 a 32-bit size can hold, so any cut
    // to 32 bits would show.
    constexpr std::uint64_t size = 5ull << 30;
    {
        TFileHandle handle = openFile(dir / "big.doc", GENERIC_WRITE, 0, CREATE_NEW);
        ASSERT_TRUE(handle.valid());
        ASSERT_TRUE(handle.resize(size)); // sparse: no blocks written
        EXPECT_EQ(handle.size(), static_cast<std::int64_t>(size));
    }
    EXPECT_EQ(WideFileSize(wide(dir / "big.doc")), size);
    // A missing file reports size 0 rather than an error.
    EXPECT_EQ(WideFileSize(wide(dir / "missing.doc")), 0u);
}

TEST_F(WideFilesTest, SetFileTimesRoundTrip) {
    const std::uint64_t created = FileTimeFromUnix(1000000000, 0);
    const std::uint64_t accessed = FileTimeFromUnix(1116419000, 123456700);
    const std::uint64_t written = FileTimeFromUnix(1116419696, 789123400);
    // A creation time is passed, but only access and write times are read back.
    ASSERT_TRUE(WideSetFileTimes(wide(file), created, accessed, written));

    TFindRecord record;
    // WideFindFirst on a plain file path yields that file's own record.
    ASSERT_TRUE(WideFindFirst(wide(file), record));
    EXPECT_EQ(record.FindData.LastAccessTime, accessed);
    EXPECT_EQ(record.FindData.LastWriteTime, written);
    WideFindClose(record);

    // Zero leaves a time as it is.
    ASSERT_TRUE(WideSetFileTimes(wide(file), 0, 0, FileTimeFromUnix(1200000000, 0)));
    ASSERT_TRUE(WideFindFirst(wide(file), record));
    EXPECT_EQ(record.FindData.LastAccessTime, accessed);
    EXPECT_EQ(record.FindData.LastWriteTime, FileTimeFromUnix(1200000000, 0));

    // Setting times on a missing file fails.
    EXPECT_FALSE(WideSetFileTimes(wide(dir / "missing.doc"), 0, accessed, written));
}

TEST_F(WideFilesTest, AttributesAndExistence) {
    fs::create_directory(dir / "sub");
    EXPECT_EQ(WideFileAttributes(wide(file)), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(WideFileAttributes(wide(dir / "sub")), FILE_ATTRIBUTE_DIRECTORY);
    // A trailing separator still finds the directory.
    EXPECT_EQ(WideFileAttributes(wide(dir / "sub") + u"/"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(WideFileAttributes(wide(dir / "missing")), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(WideLastError(), ERROR_FILE_NOT_FOUND);
    // As with opening, a missing last part gives ERROR_FILE_NOT_FOUND and a missing folder earlier
    // in the path gives ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(WideFileAttributes(wide(dir / "missing" / "x")), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(WideLastError(), ERROR_PATH_NOT_FOUND);

    EXPECT_TRUE(WideFileExists(wide(file)));
    // WideFileExists is true only for non-directories and WideDirectoryExists only for
    // directories.
    EXPECT_FALSE(WideFileExists(wide(dir / "sub")));
    EXPECT_TRUE(WideDirectoryExists(wide(dir / "sub")));
    EXPECT_FALSE(WideDirectoryExists(wide(file)));
    EXPECT_FALSE(WideFileExists(u""));
}

TEST_F(WideFilesTest, CreateDirectoryMakesOneLevel) {
    // The non-ASCII name must reach the file system and come back unchanged.
    EXPECT_TRUE(WideCreateDirectory(wide(dir / "Neuer Ordner ä")));
    EXPECT_TRUE(fs::is_directory(dir / "Neuer Ordner ä"));
    EXPECT_FALSE(WideCreateDirectory(wide(dir / "Neuer Ordner ä")));
    EXPECT_EQ(WideLastError(), ERROR_ALREADY_EXISTS);
    // Only one level is made: a missing parent fails with ERROR_PATH_NOT_FOUND instead of being
    // created.
    EXPECT_FALSE(WideCreateDirectory(wide(dir / "a" / "b")));
    EXPECT_EQ(WideLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(ApplicationFileName, IsTheRealPathOfTheRunningProgram) {
    // canonical resolves links and relative parts of the test binary's path, so the expected value
    // is its real path.
    const std::u16string expected = FromFilesystemPath(fs::canonical(KELVAMOR_TEST_BINARY));
    EXPECT_EQ(ApplicationFileName(), expected);
    const fs::path before = fs::current_path();
    // Changing the working directory shows the result does not depend on it; the old directory is
    // restored afterwards.
    fs::current_path("/");
    EXPECT_EQ(ApplicationFileName(), expected);
    fs::current_path(before);
}

} // namespace
} // namespace kelvamor
