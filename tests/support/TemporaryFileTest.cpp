#include "support/posix/TemporaryFile.h"
#include "support/FileError.h"
#include "support/ReplacementTestSeams.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>

namespace kelvamor {
namespace {

namespace fs = std::filesystem;

bool folderIsEmpty(const fs::path& folder) {
    return fs::directory_iterator(folder) == fs::directory_iterator();
}

TEST(TemporaryFile, AnUnnamedFileWorksAndLeavesNothingBehind) {
    test::TempDir dir;
    {
        TemporaryFile file = TemporaryFile::createUnnamed(dir.path());
        EXPECT_TRUE(file.path().empty());
        EXPECT_TRUE(folderIsEmpty(dir.path()));
        const std::uint8_t bytes[] = {1, 2, 3, 4};
        file.file().writeAt(10, bytes);
        EXPECT_EQ(file.file().size(), 14u);
        std::uint8_t back[8] = {};
        EXPECT_EQ(file.file().readAt(8, back), 6u) << "short only at the end";
        EXPECT_EQ(back[2], 1);
        EXPECT_EQ(back[5], 4);
    }
    EXPECT_TRUE(folderIsEmpty(dir.path()));
}

// A temporary name (given to a new file right before a swap, or from the start where the file system
// has no unnamed files) is one of ours, private, kept by a move, and removed with the object.
TEST(TemporaryFile, ANamedFileIsPrivateAndRemovedWithTheObject) {
    test::TempDir dir;
    FileDescriptor folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY), "folder");
    ASSERT_TRUE(folder.isOpen());
    fs::path name;
    {
        TemporaryFile file = TemporaryFile::createLinkable(dir.path());
        name = dir / file.linkInto(folder, dir.path());
        EXPECT_EQ(file.path(), name);
        EXPECT_TRUE(IsTemporaryName(name.filename().string())) << name;
        struct stat info {};
        ASSERT_EQ(::stat(name.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        TemporaryFile moved = std::move(file);
        EXPECT_EQ(moved.path(), name);
    }
    EXPECT_FALSE(fs::exists(name));
    EXPECT_TRUE(folderIsEmpty(dir.path()));
}

// A file made to be linked has no name until it is given one, and then the name is one of ours;
// the name a document may have is never taken for a temporary file, however long.
TEST(TemporaryFile, ALinkableFileGetsANameOnlyWhenAsked) {
    test::TempDir dir;
    FileDescriptor folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY), "folder");
    ASSERT_TRUE(folder.isOpen());
    {
        TemporaryFile file = TemporaryFile::createLinkable(dir.path());
        if (!file.linkable())
            GTEST_SKIP() << "this file system has no unnamed files";
        EXPECT_TRUE(folderIsEmpty(dir.path()));
        const std::string name = file.linkInto(folder, dir.path());
        EXPECT_TRUE(IsTemporaryName(name)) << name;
        EXPECT_TRUE(fs::exists(dir / name));
    }
    EXPECT_TRUE(folderIsEmpty(dir.path())) << "a named temporary goes with the object";
    {
        TemporaryFile file = TemporaryFile::createLinkable(dir.path());
        const std::string longName(255, 'x');
        file.linkAs(folder, longName);
        EXPECT_TRUE(fs::exists(dir / longName));
        try {
            TemporaryFile other = TemporaryFile::createLinkable(dir.path());
            other.linkAs(folder, longName);
            ADD_FAILURE() << "an existing name was taken";
        } catch (const EFileError& error) {
            EXPECT_EQ(error.ErrorNumber, EEXIST);
        }
    }
    EXPECT_TRUE(fs::exists(dir / std::string(255, 'x'))) << "a file linked under its own name stays";

    for (const char* name : {".kelvamor-Ab12Cd.tmp", ".kelvamor-000000.tmp", ".kelvamor-0123456789abcdef-Ab12Cd.tmp"})
        EXPECT_TRUE(IsTemporaryName(name)) << name;
    for (const char* name : {"report.doc", ".kelvamor-Ab12C.tmp", ".kelvamor-Ab12Cd.doc", "kelvamor-Ab12Cd.tmp",
                             ".kelvamor-Ab-2Cd.tmp", ".doc.xls.Ab12Cd.tmp", ".kelvamor-0123456789ABCDEF-Ab12Cd.tmp",
                             ".kelvamor-0123456789abcdef_Ab12Cd.tmp", ".kelvamor-0123456789abcde-Ab12Cd.tmp"})
        EXPECT_FALSE(IsTemporaryName(name)) << name;
}

// The temporary names of a file's replacement carry the mark of its name, the same in every run,
// so that a later run can tell which document a leftover belonged to.
TEST(TemporaryFile, TheNamesOfAReplacementCarryTheMarkOfItsFile) {
    test::TempDir dir;
    FileDescriptor folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY), "folder");
    ASSERT_TRUE(folder.isOpen());
    const std::string mark = MarkOfName("report.doc");
    EXPECT_EQ(mark.size(), 16u);
    EXPECT_NE(mark, MarkOfName("report.dod"));
    for (const bool unnamedFiles : {true, false}) {
        const ScopedReplacementFeatures features({unnamedFiles, true});
        TemporaryFile file = TemporaryFile::createLinkable(dir.path(), "report.doc");
        EXPECT_EQ(file.linkable(), unnamedFiles && file.path().empty());
        const std::string name = file.linkInto(folder, dir.path());
        EXPECT_TRUE(IsTemporaryName(name)) << name;
        EXPECT_EQ(MarkInTemporaryName(name), mark) << name;
    }
    EXPECT_EQ(MarkInTemporaryName(".kelvamor-Ab12Cd.tmp"), "");
    EXPECT_TRUE(folderIsEmpty(dir.path()));
}

TEST(TemporaryFile, AMissingFolderIsReported) {
    test::TempDir dir;
    try {
        TemporaryFile::createUnnamed(dir / "missing");
        FAIL();
    } catch (const EFileError& error) {
        EXPECT_EQ(error.ErrorNumber, ENOENT);
    }
}

} // namespace
} // namespace kelvamor
