// Documents held open by another process, and runs killed at any moment, with the POSIX calls that
// make them (fork, pipes, signals): a Linux-only suite. Its Windows counterparts are in
// WindowsCompactionTest.cpp (a handle that shares neither writing nor removal; a run started as a
// second process and terminated).
#include "compaction/DocumentCompactor.h"
#include "compaction/FileAccessHooks.h"
#include "compaction/FolderScan.h"
#include "compaction/cfb/ByteDevice.h"
#include "compaction/cfb/CompoundFileReader.h"
#include "support/NativePath.h"
#include "support/ReplacementTestSeams.h"
#include "support/TemporaryNames.h"

#include "FixtureDocument.h"
#include "FolderRunResults.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvamor {
namespace {

namespace fs = std::filesystem;
using test::FixtureDocument;
using test::folderNames;
using test::Paths;
using test::readBytes;
using test::ReplacementPath;
using test::resultFor;
using test::runOver;
using test::temporariesIn;
using test::writeBytes;

std::u16string wide(const fs::path& path) {
    return FromFilesystemPath(path);
}

bool readsStrictly(const std::vector<std::uint8_t>& bytes) {
    try {
        cfb::MemoryDevice device(bytes);
        cfb::CompoundFileReader reader(device, cfb::Validation::Strict);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A program that holds a document open (and may save through its descriptor after the run, into
// the replaced file) keeps its document untouched, reported as open in another program; the other
// documents of the batch go on. Once it has closed it, the next run compacts it.
TEST(OtherProcesses, ADocumentAnotherProcessHoldsOpenIsLeftUntouched) {
    for (const int jobs : {1, 2}) {
        SCOPED_TRACE(std::to_string(jobs) + " jobs");
        test::TempDir dir;
        const fs::path held = dir / "held.doc";
        writeBytes(held, FixtureDocument::withFreeSectors(3, 1));
        writeBytes(dir / "free.doc", FixtureDocument::withFreeSectors(3, 2));
        int opened[2];
        int release[2];
        ASSERT_EQ(::pipe(opened), 0);
        ASSERT_EQ(::pipe(release), 0);
        const pid_t holder = ::fork();
        ASSERT_GE(holder, 0);
        if (holder == 0) {
            ::alarm(60); // never outlives a test that went wrong
            ::close(opened[0]);
            ::close(release[1]);
            const int fd = ::open(held.c_str(), O_RDWR);
            char byte = fd >= 0 ? '1' : '0';
            (void)!::write(opened[1], &byte, 1);
            (void)!::read(release[0], &byte, 1); // until the parent closes its end
            ::_exit(0);
        }
        ::close(opened[1]);
        ::close(release[0]);
        char byte = 0;
        ASSERT_EQ(::read(opened[0], &byte, 1), 1);
        ASSERT_EQ(byte, '1');

        std::map<std::string, FileResult> results;
        FolderScan scan;
        scan.Jobs = jobs;
        scan.Hooks.FileProcessed = [&](const FileResult& r) { results[fs::path(r.Name).filename().string()] = r; };
        scan.RunScan(wide(dir.path()), u"*.doc", false);
        EXPECT_EQ(results["held.doc"].Outcome, FileOutcome::SkippedLocked);
        EXPECT_NE(results["held.doc"].Reason.find("open in another program"), std::string::npos)
            << results["held.doc"].Reason;
        EXPECT_NE(results["held.doc"].Reason.find(std::to_string(holder)), std::string::npos);
        EXPECT_EQ(readBytes(held), FixtureDocument::withFreeSectors(3, 1));
        EXPECT_EQ(results["free.doc"].Outcome, FileOutcome::Compacted);
        EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"free.doc", "held.doc"}));

        ::close(release[1]);
        ::close(opened[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(holder, &status, 0), holder);
        ScanState state;
        EXPECT_EQ(ProcessFile(wide(held), state).Outcome, FileOutcome::Compacted);
        EXPECT_EQ(readBytes(held), FixtureDocument::minimal(1));
    }
}

// The run is killed (SIGKILL, nothing to clean up) at every write of the new file and right before
// the swap: the document is always whole (the original or its complete new version) and nothing
// else is left in its folder. A hard-linked document is never written at all, so every link keeps
// the original, wherever the run dies.
TEST(OtherProcesses, AKillAtAnyMomentLeavesTheDocumentWholeAndNothingBehind) {
    const auto original = FixtureDocument::large(3u << 20);
    test::TempDir dir;
    const fs::path file = dir / "doc.doc";
    writeBytes(file, original);
    int writes = 0;
    {
        ScopedFileAccessHooks hooks({{}, [&](const DeviceWrite&) { ++writes; }});
        CompactDocument(wide(file));
    }
    const auto compacted = readBytes(file);
    ASSERT_NE(compacted, original);
    ASSERT_GE(writes, 3);

    for (const bool hardLinked : {false, true}) {
        for (int killAt = 1; killAt <= writes + 1; ++killAt) { // writes + 1: right before the swap
            SCOPED_TRACE((hardLinked ? "hard-linked, kill at " : "kill at ") + std::to_string(killAt));
            writeBytes(file, original);
            if (hardLinked)
                fs::create_hard_link(file, dir / "other.doc");
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                int seen = 0;
                ScopedFileAccessHooks hooks({{}, [&](const DeviceWrite&) {
                                                 if (++seen == killAt)
                                                     ::raise(SIGKILL);
                                             }});
                ScopedSwapHook hook([&](const std::u16string&) { ::raise(SIGKILL); });
                ScanState state;
                ProcessFile(wide(file), state);
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            const auto now = readBytes(file);
            if (hardLinked) {
                EXPECT_TRUE(WIFEXITED(status)) << "a hard-linked document is never written, so never killed";
                EXPECT_EQ(now, original);
                EXPECT_EQ(readBytes(dir / "other.doc"), original);
                EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"doc.doc", "other.doc"}));
                fs::remove(dir / "other.doc");
            } else {
                EXPECT_TRUE(WIFSIGNALED(status));
                EXPECT_TRUE(now == original || now == compacted);
                EXPECT_TRUE(readsStrictly(now) || now == original);
                EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"doc.doc"});
            }
        }
    }
}

// A run killed right after a folder's swaps, before the first old content's name went: the old
// contents are left under our names, which the next run proves not needed, removes and reports.
TEST(OtherProcesses, AKillBetweenSwapAndRemovalLeavesLeftoversThatTheNextRunRemoves) {
    for (const ReplacementPath& path : Paths) {
        SCOPED_TRACE(path.name);
        test::TempDir dir;
        writeBytes(dir / "a.doc", FixtureDocument::withFreeSectors(4, 1));
        writeBytes(dir / "b.doc", FixtureDocument::withFreeSectors(4, 2));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const ScopedReplacementFeatures features(path.features);
            const ScopedReplacementFault kill([](ReplacementStep step, const fs::path&) {
                if (step == ReplacementStep::OldContentRemoval)
                    ::_exit(9); // as a kill would: nothing cleaned up
                return 0;
            });
            runOver(dir.path());
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
        // Both documents of the folder were swapped before the folder's one flush; both old
        // contents are left.
        const std::vector<std::string> left = temporariesIn(dir.path());
        ASSERT_EQ(left.size(), 2u);
        EXPECT_EQ(readBytes(dir / "a.doc"), FixtureDocument::minimal(1));
        EXPECT_EQ(readBytes(dir / "b.doc"), FixtureDocument::minimal(2));

        const std::vector<FileResult> results = runOver(dir.path());
        for (const std::string& name : left) {
            const FileResult* removed = resultFor(results, dir / name);
            ASSERT_NE(removed, nullptr) << name;
            EXPECT_EQ(removed->Outcome, FileOutcome::LeftoverRemoved) << removed->Reason;
            EXPECT_FALSE(removed->NotCompacted());
            EXPECT_TRUE(removed->Reason.find("a.doc") != std::string::npos ||
                        removed->Reason.find("b.doc") != std::string::npos)
                << removed->Reason;
        }
        EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"a.doc", "b.doc"}));
        EXPECT_EQ(readBytes(dir / "a.doc"), FixtureDocument::minimal(1));
        EXPECT_EQ(readBytes(dir / "b.doc"), FixtureDocument::minimal(2));
    }
}

} // namespace
} // namespace kelvamor
