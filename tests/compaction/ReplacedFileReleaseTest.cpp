#include "compaction/ReplacedFileRelease.h"
#include "support/HeldFile.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace kelvamor {
namespace {

namespace fs = std::filesystem;

// Whether this process still has a descriptor of the file with that device and inode.
bool processHolds(dev_t device, ino_t inode) {
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
        struct stat info {};
        if (::stat(entry.path().c_str(), &info) == 0 && info.st_dev == device && info.st_ino == inode)
            return true;
    }
    return false;
}

// A replaced document's handle, small or large (a sparse file, so the test writes nothing), is let
// go of soon after it is handed over.
TEST(ReplacedFileRelease, ClosesTheHandleOfASmallOrLargeReplacedDocument) {
    for (const std::uint64_t size : {std::uint64_t{4096}, std::uint64_t{64} << 20}) {
        SCOPED_TRACE(size);
        test::TempDir folder;
        const fs::path name = folder / "replaced.doc";
        std::ofstream(name).put('x');
        fs::resize_file(name, size);
        auto held = std::make_unique<HeldFile>(HeldFile::open(name));
        const std::uint64_t openedSize = held->openedSize();
        struct stat info {};
        ASSERT_EQ(::stat(name.c_str(), &info), 0);
        fs::remove(name); // as the swap leaves it: no name any more

        ReplacedFileRelease::hand(std::move(held));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (processHolds(info.st_dev, info.st_ino) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(processHolds(info.st_dev, info.st_ino));
        EXPECT_EQ(openedSize, size);
    }
}

} // namespace
} // namespace kelvamor
