#include "compaction/DocumentCompactor.h"
#include "compaction/FileAccessHooks.h"
#include "compaction/ScanState.h"
#include "compaction/StopRequest.h"
#include "support/NativePath.h"

#include "FixtureDocument.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

namespace kelvamor {
namespace {

namespace fs = std::filesystem;
using test::FixtureDocument;
using test::folderNames;
using test::readBytes;
using test::writeBytes;

constexpr std::uint64_t MiB = std::uint64_t{1} << 20;

// A 200 MB document, made once for the suite: large enough that both the hashing reader of the
// copy and the read-back check's helper are at work, each for many 8 MiB steps.
class GiveUp : public ::testing::Test {
protected:
    static void SetUpTestSuite() { original_ = new std::vector<std::uint8_t>(FixtureDocument::large(200 * MiB)); }
    static void TearDownTestSuite() {
        delete original_;
        original_ = nullptr;
    }
    static const std::vector<std::uint8_t>& original() { return *original_; }

private:
    static std::vector<std::uint8_t>* original_;
};

std::vector<std::uint8_t>* GiveUp::original_ = nullptr;

// What each thread read and wrote of one role's file, before and after the give-up request.
class Traffic {
public:
    // Counts one read or write; true when the request is to be made now (asker decides).
    template <typename Asker> void count(std::uint64_t bytes, Asker&& asker, StopRequest& stop) {
        const std::lock_guard lock(mutex_);
        Bytes& mine = byThread_[std::this_thread::get_id()];
        if (requested_) {
            mine.after += bytes;
            return;
        }
        mine.before += bytes;
        if (asker(mine)) {
            requested_ = true;
            requester_ = std::this_thread::get_id();
            stop.giveUp();
        }
    }

    struct Bytes {
        std::uint64_t before = 0;
        std::uint64_t after = 0;
    };
    bool requested() const { return requested_.load(); }
    std::uint64_t before(std::thread::id thread) {
        const std::lock_guard lock(mutex_);
        const auto found = byThread_.find(thread);
        return found == byThread_.end() ? 0 : found->second.before;
    }
    // Waits (at most 30 s) until threads threads have been counted; false on the deadline.
    bool waitForThreads(std::size_t threads) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            {
                const std::lock_guard lock(mutex_);
                if (byThread_.size() >= threads)
                    return true;
            }
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::thread::id requester() const { return requester_; }
    const std::map<std::thread::id, Bytes>& byThread() const { return byThread_; }

private:
    std::mutex mutex_;
    std::map<std::thread::id, Bytes> byThread_;
    std::atomic<bool> requested_{false};
    std::thread::id requester_;
};

void expectLeftAsItWas(const FileResult& result, const fs::path& file, const std::vector<std::uint8_t>& original,
                       const fs::path& folder) {
    EXPECT_EQ(result.Outcome, FileOutcome::Failed);
    EXPECT_EQ(result.Reason, StopRequest::GivenUpReason);
    EXPECT_TRUE(readBytes(file) == original) << "the document changed";
    EXPECT_EQ(folderNames(folder), std::vector<std::string>{"big.doc"});
}

// The request is made by the hashing reader of the copy (the thread that is not the test's), on
// its own read: it stops at once, and the copy on the test's thread within one step.
TEST_F(GiveUp, TheHashingReaderAndTheCopyStopWithinOneStep) {
    test::TempDir dir;
    const fs::path file = dir / "big.doc";
    writeBytes(file, original());
    ScanState state;
    const std::thread::id main = std::this_thread::get_id();
    // The document's bytes read, and the new file's bytes written (or copied by the system), by
    // thread: both are the copy's progress.
    Traffic traffic;
    ScopedFileAccessHooks hooks({{}, [&](const DeviceWrite& write) {
                                     if (write.role == DeviceRole::Replacement)
                                         traffic.count(
                                             write.size, [](const auto&) { return false; }, state.Stop);
                                 }});
    ScopedReadHook reads([&](const DeviceRead& read) {
        if (read.role != DeviceRole::Document)
            return;
        traffic.count(
            read.size,
            [&](const Traffic::Bytes& mine) { return std::this_thread::get_id() != main && mine.before >= 32 * MiB; },
            state.Stop);
    });
    const FileResult result = ExamineFile(FromFilesystemPath(file), state);
    ASSERT_TRUE(traffic.requested()) << "no second thread read the document";
    for (const auto& [thread, bytes] : traffic.byThread())
        EXPECT_LE(bytes.after, StopRequest::CheckStep) << (thread == main ? "the copy" : "a reader");
    expectLeftAsItWas(result, file, original(), dir.path());
}

// The request is made by the test's thread while it reads the new file back: the read-back check's
// helper, halfway through a 64 MiB chunk of its own, stops within one step too.
TEST_F(GiveUp, TheReadBackCheckAndItsHelperStopWithinOneStep) {
    test::TempDir dir;
    const fs::path file = dir / "big.doc";
    writeBytes(file, original());
    ScanState state;
    const std::thread::id main = std::this_thread::get_id();
    Traffic newFileReads;
    ScopedReadHook reads([&](const DeviceRead& read) {
        if (read.role != DeviceRole::Replacement)
            return;
        // The helper has begun before the test's thread asks (on the read that takes it past 32 MiB),
        // so that the request finds both reading, however late the helper's thread starts.
        if (std::this_thread::get_id() == main && !newFileReads.requested() &&
            newFileReads.before(main) + read.size >= 32 * MiB)
            newFileReads.waitForThreads(2);
        newFileReads.count(
            read.size,
            [&](const Traffic::Bytes& mine) { return std::this_thread::get_id() == main && mine.before >= 32 * MiB; },
            state.Stop);
    });
    const FileResult result = ExamineFile(FromFilesystemPath(file), state);
    ASSERT_TRUE(newFileReads.requested());
    ASSERT_EQ(newFileReads.byThread().size(), 2u) << "the read-back check had no helper";
    for (const auto& [thread, bytes] : newFileReads.byThread())
        EXPECT_LE(bytes.after, StopRequest::CheckStep) << (thread == main ? "the test's thread" : "the helper");
    expectLeftAsItWas(result, file, original(), dir.path());
}

} // namespace
} // namespace kelvamor
