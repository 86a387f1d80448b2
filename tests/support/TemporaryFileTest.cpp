#include "support/FileError.h"
#include "support/TemporaryFile.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include <sys/stat.h>

namespace kelvamor {
namespace {

namespace fs = std::filesystem;

bool folderIsEmpty(const fs::path& folder) { return fs::directory_iterator(folder) == fs::directory_iterator(); }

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

TEST(TemporaryFile, ANamedFileIsPrivateAndRemovedUnlessRenamed) {
    test::TempDir dir;
    fs::path name;
    {
        TemporaryFile file = TemporaryFile::createBeside(dir / "doc.xls");
        name = file.path();
        EXPECT_EQ(name.parent_path(), dir.path());
        EXPECT_EQ(name.filename().string().rfind(".doc.xls.", 0), 0u) << name;
        struct stat info {};
        ASSERT_EQ(::stat(name.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        TemporaryFile moved = std::move(file);
        EXPECT_EQ(moved.path(), name);
    }
    EXPECT_FALSE(fs::exists(name));
    EXPECT_TRUE(folderIsEmpty(dir.path()));

    {
        TemporaryFile file = TemporaryFile::createBeside(dir / "doc.xls");
        file.file().writeAt(0, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("abc"), 3));
        file.file().sync();
        file.renameOver(dir / "doc.xls");
        EXPECT_TRUE(file.path().empty());
    }
    EXPECT_EQ(test::readFileBytes(dir / "doc.xls"), "abc");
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
