// What a run leaves behind when it is killed or its disk fails after a swap, what the next run does
// with it, and what the results say about a swap that may not survive a power loss.
#include "compaction/DocumentCompactor.h"
#include "compaction/FolderScan.h"
#include "support/NativePath.h"
#include "support/ReplacementFile.h"
#include "support/ReplacementTestSeams.h"
#include "support/TemporaryNames.h"

#include "FixtureDocument.h"
#include "FolderRunResults.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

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

// A leftover is removed only when it is proven ours and not needed; any other is left, reported,
// and never examined as a document, whatever the mask.
TEST(Leftovers, ALeftoverThatCannotBeProvenNotNeededIsKeptAndReported) {
    test::TempDir dir;
    const auto content = FixtureDocument::withFreeSectors(2);
    writeBytes(dir / "whole.doc", FixtureDocument::withFreeSectors(1));
    writeBytes(dir / "broken.doc", {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 1, 2, 3});
    const std::string ofBroken = FreshTemporaryName("broken.doc");
    const std::string ofMissing = FreshTemporaryName("gone.doc");
    const std::string unmarked = ".kelvamor-Ab12Cd.tmp";
    const std::string ofWhole = FreshTemporaryName("whole.doc");
    for (const std::string& name : {ofBroken, ofMissing, unmarked, ofWhole})
        writeBytes(dir / name, content);
    // A run still at work holds its new file: it is no leftover. (Here the new file of a settings
    // file yet to be made, named also where the system has unnamed files.)
    const std::unique_ptr<ReplacementFile> working = [&] {
        const ScopedReplacementFeatures named({false, false});
        return std::make_unique<ReplacementFile>(dir / "settings.ini");
    }();
    const std::string workingName = working->temporaryPath().filename().string();
    ASSERT_FALSE(workingName.empty());

    const std::vector<FileResult> results = runOver(dir.path());
    for (const std::string& name : {ofBroken, ofMissing, unmarked}) {
        SCOPED_TRACE(name);
        const FileResult* kept = resultFor(results, dir / name);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->Outcome, FileOutcome::LeftoverKept);
        EXPECT_TRUE(kept->NotCompacted()) << "the run ends with exit status 1";
        EXPECT_FALSE(kept->Compound);
        EXPECT_EQ(readBytes(dir / name), content);
    }
    EXPECT_NE(resultFor(results, dir / ofBroken)->Reason.find("not whole"), std::string::npos);
    EXPECT_EQ(resultFor(results, dir / ofWhole)->Outcome, FileOutcome::LeftoverRemoved);
    EXPECT_FALSE(fs::exists(dir / ofWhole));
    EXPECT_EQ(resultFor(results, dir / workingName), nullptr);
    EXPECT_TRUE(fs::exists(dir / workingName));
    EXPECT_EQ(resultFor(results, dir / "whole.doc")->Outcome, FileOutcome::Compacted);
    EXPECT_EQ(results.size(), 6u) << "two documents and four leftovers; the working file is not reported";
}

// A swap whose folder cannot be flushed, or whose old content cannot be removed, is not reported
// as compacted: the document has its new content, but the change may not survive a power loss or
// something was left behind. The old content stays under our name for the next run to remove.
TEST(Leftovers, AFailedFolderFlushOrRemovalIsReportedAsFailed) {
    for (const ReplacementPath& path : Paths) {
        for (const ReplacementStep failing : {ReplacementStep::FolderFlush, ReplacementStep::OldContentRemoval}) {
            SCOPED_TRACE(std::string(path.name) + (failing == ReplacementStep::FolderFlush ? ", flush" : ", removal"));
            test::TempDir dir;
            writeBytes(dir / "a.doc", FixtureDocument::withFreeSectors(3));
            std::vector<FileResult> results;
            {
                const ScopedReplacementFeatures features(path.features);
                const ScopedReplacementFault fault(
                    [&](ReplacementStep step, const fs::path&) { return step == failing ? EIO : 0; });
                results = runOver(dir.path());
            }
            ASSERT_EQ(results.size(), 1u);
            EXPECT_EQ(results[0].Outcome, FileOutcome::Failed);
            EXPECT_TRUE(results[0].NotCompacted());
            ASSERT_EQ(temporariesIn(dir.path()).size(), 1u);
            const std::string leftover = temporariesIn(dir.path()).front();
            EXPECT_NE(results[0].Reason.find(leftover), std::string::npos) << results[0].Reason;
            if (failing == ReplacementStep::FolderFlush) {
                EXPECT_NE(results[0].Reason.find("power loss"), std::string::npos) << results[0].Reason;
            }
            EXPECT_EQ(readBytes(dir / "a.doc"), FixtureDocument::minimal());
            EXPECT_EQ(readBytes(dir / leftover), FixtureDocument::withFreeSectors(3));

            const std::vector<FileResult> next = runOver(dir.path());
            EXPECT_EQ(resultFor(next, dir / leftover)->Outcome, FileOutcome::LeftoverRemoved);
            EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"a.doc"});
        }
    }
}

} // namespace
} // namespace kelvamor
