#include "compaction/ReplacedFileRelease.h"
#include "support/ClosingProcess.h"
#include "support/HeldFile.h"
#include "support/OpenFileHolders.h"

#include "testsupport/FileFacts.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace kelvamor {
namespace {

namespace fs = std::filesystem;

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
        ASSERT_TRUE(test::openInThisProcess(name));

        ReplacedFileRelease::hand(std::move(held));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (test::openInThisProcess(name) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(test::openInThisProcess(name));
        EXPECT_EQ(openedSize, size);
    }
}

// A large one is closed by a closing process of the program's own: the program's handle goes at
// once, and soon no process holds the file (so the closing process closed it and ended, rather than
// waiting for something of the program's).
TEST(ReplacedFileRelease, LeavesALargeDocumentToAClosingProcessThatClosesItAndEnds) {
    test::TempDir folder;
    const fs::path name = folder / "replaced.doc";
    std::ofstream(name).put('x');
    fs::resize_file(name, ClosingProcess::MinimumSize);
    auto held = std::make_unique<HeldFile>(HeldFile::open(name));
    const FileKey key = held->key();
    static_cast<void>(key); // Windows: not looked for

    std::unique_ptr<HeldFile> back = ClosingProcess::hand(std::move(held));
#ifdef _WIN32
    ASSERT_NE(back, nullptr) << "Windows closes its handles itself";
#else
    ASSERT_EQ(back, nullptr);
    EXPECT_FALSE(test::openInThisProcess(name));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (OpenFileHolders::find({key}).holderOf(key) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(OpenFileHolders::find({key}).holderOf(key), nullptr) << "the closing process still holds it";
#endif
}

} // namespace
} // namespace kelvamor
