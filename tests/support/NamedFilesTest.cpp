#include "support/FileError.h"
#include "support/HeldFile.h"
#include "support/ReplacementFile.h"
#include "support/posix/HeldFilePlatform.h"

#include "testsupport/TempDir.h"
#include "testsupport/WorkingFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fcntl.h>

namespace kelvamor {
namespace {

namespace fs = std::filesystem;
using test::readFileBytes;
using test::TempDir;
using test::writeFileBytes;

using test::WorkingFolder;

// A bare name (no folder part) is a file of the working folder, whether it exists yet or not.
TEST(NamedFiles, ABareNameIsReplacedOrCreatedInTheWorkingFolder) {
    TempDir dir;
    const WorkingFolder here(dir.path());
    writeFileBytes(dir / "old.txt", "old");
    for (const char* name : {"old.txt", "new.txt"}) {
        SCOPED_TRACE(name);
        ReplacementFile replacement{fs::path(name)};
        EXPECT_EQ(replacement.target(), dir / name);
        const std::string text = "fresh";
        replacement.writeAt(0, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        replacement.commit();
        EXPECT_EQ(readFileBytes(dir / name), "fresh");
    }
}

// A failing transfer names the held file it came from, whatever name it was opened by.
TEST(NamedFiles, AFailedCopyOutOfAHeldFileNamesIt) {
    TempDir dir;
    writeFileBytes(dir / "a.doc", "content");
    const WorkingFolder here(dir.path());
    for (const char* name : {"a.doc", "./a.doc"}) {
        SCOPED_TRACE(name);
        HeldFile held = HeldFile::open(name);
        const std::string shown = fs::absolute(name).string();
        EXPECT_EQ(held.what(), "file " + shown);
        // A destination open only for reading: the copy fails with EBADF.
        FileDescriptor target(::open((dir / "a.doc").c_str(), O_RDONLY | O_CLOEXEC),
                              "new file in " + dir.path().string());
        try {
            target.copyFrom(held.platform().file, 0, 0, 7);
            ADD_FAILURE() << "the copy into a file open only for reading succeeded";
        } catch (const EFileError& error) {
            EXPECT_NE(error.Message.find("cannot copy file " + shown + " into new file in "), std::string::npos)
                << error.Message;
        }
    }
}

} // namespace
} // namespace kelvamor
