// What the replacement of a document does when another program touches the document meanwhile,
// when the run is killed at any moment, and when there is nothing to replace.
#include "compaction/DocumentCompactor.h"
#include "compaction/DocumentReplacement.h"
#include "compaction/FileAccessHooks.h"
#include "compaction/FolderScan.h"
#include "compaction/Storage.h"
#include "compaction/cfb/ByteDevice.h"
#include "compaction/cfb/CompoundFileReader.h"
#include "support/HeldFile.h"
#include "support/NativePath.h"
#include "support/ReplacementTestSeams.h"

#include "FixtureDocument.h"
#include "testsupport/FileFacts.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

namespace kelvamor {
namespace {

namespace fs = std::filesystem;
using test::FixtureDocument;
using test::folderNames;
using test::readBytes;
using test::writeBytes;

std::u16string wide(const fs::path& path) {
    return FromFilesystemPath(path);
}

using test::factsOf;

// What another program does to the document once its new file is on disk, right before the swap.
struct ChangeCase {
    const char* name;
    std::function<void(const fs::path& document)> change;
};

std::vector<ChangeCase> changeCases() {
    std::vector<ChangeCase> cases = {
        {"written in place (dd conv=notrunc)",
         [](const fs::path& file) { test::overwriteFileBytes(file, 600, "edit"); }},
        {"appended to", [](const fs::path& file) { test::appendFileBytes(file, "more"); }},
        {"another document renamed over it (how editors save)",
         [](const fs::path& file) {
             writeBytes(file.parent_path() / "saved.tmp~", FixtureDocument::withFreeSectors(3, 7));
             fs::rename(file.parent_path() / "saved.tmp~", file);
         }},
        {"deleted", [](const fs::path& file) { fs::remove(file); }},
        {"made read-only",
         [](const fs::path& file) {
             fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                             fs::perm_options::remove);
         }},
    };
    if (test::filesHavePermissionBits())
        cases.push_back({"permissions changed", [](const fs::path& file) {
                             fs::permissions(file, fs::perms::others_read, fs::perm_options::add);
                         }});
    return cases;
}

TEST(ConcurrentChange, ADocumentChangedBeforeTheSwapIsLeftAsTheOtherProgramLeftIt) {
    if (!test::heldDocumentsCanBeChangedByOthers())
        GTEST_SKIP() << test::heldDocumentsStayUnchanged;
    for (const ChangeCase& c : changeCases()) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path file = dir / "doc.doc";
        writeBytes(file, FixtureDocument::withFreeSectors(6));
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        int swaps = 0;
        std::optional<std::vector<std::uint8_t>> made; // what the other program left; nullopt: no file
        ScopedSwapHook hook([&](const std::u16string& name) {
            ++swaps;
            EXPECT_EQ(name, wide(fs::canonical(file)));
            c.change(file);
            if (fs::exists(file))
                made = readBytes(file);
        });
        ScanState state;
        const FileResult result = ProcessFile(wide(file), state);
        EXPECT_EQ(swaps, 1);
        EXPECT_EQ(result.Outcome, FileOutcome::ChangedDuringCompaction) << result.Reason;
        EXPECT_TRUE(result.NotCompacted()) << "the run ends with exit status 1";
        EXPECT_NE(result.Reason.find("by another program"), std::string::npos) << result.Reason;
        EXPECT_EQ(state.CompoundFound, 1);
        EXPECT_EQ(state.BytesSaved, 0);
        EXPECT_EQ(result.SizeAfter, result.SizeBefore);
        if (made) {
            EXPECT_EQ(readBytes(file), *made);
            EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"doc.doc"}) << "nothing left behind";
        } else {
            EXPECT_FALSE(fs::exists(file));
            EXPECT_TRUE(folderNames(dir.path()).empty()) << "nothing left behind";
        }
    }
}

// The same changes made at the last moment, after the last check and right before the rename that
// puts the new file in place, on both paths: with the atomic exchange, and on a file system with
// neither unnamed files nor the exchange, where the document is renamed aside and checked there
// first. The change always survives and is reported as such.
TEST(ConcurrentChange, AChangeRightBeforeTheRenameSurvivesOnBothPaths) {
    for (const bool fallback : {false, true}) {
        for (const ChangeCase& c : changeCases()) {
            SCOPED_TRACE(std::string(fallback ? "named fallback, " : "exchange, ") + c.name);
            test::TempDir dir;
            const fs::path file = dir / "doc.doc";
            writeBytes(file, FixtureDocument::withFreeSectors(6));
            fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
            const ScopedReplacementFeatures features({!fallback, !fallback});
            int renames = 0;
            std::optional<std::vector<std::uint8_t>> made;
            std::optional<fs::perms> permissions;
            const ScopedBeforeRenameHook hook([&](const fs::path& target) {
                ++renames;
                EXPECT_EQ(target, fs::canonical(file));
                c.change(file);
                if (fs::exists(file)) {
                    made = readBytes(file);
                    permissions = fs::status(file).permissions();
                }
            });
            ScanState state;
            const FileResult result = ProcessFile(wide(file), state);
            EXPECT_EQ(renames, 1);
            EXPECT_EQ(result.Outcome, FileOutcome::ChangedDuringCompaction) << result.Reason;
            if (made) {
                EXPECT_EQ(readBytes(file), *made);
                EXPECT_EQ(fs::status(file).permissions(), *permissions);
                EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"doc.doc"}) << "nothing left behind";
            } else {
                EXPECT_FALSE(fs::exists(file)) << "a deleted document is not made again";
                EXPECT_TRUE(folderNames(dir.path()).empty()) << "nothing left behind";
            }
        }
    }
}

// A large stream is copied by the system from the document itself, after its bytes were read for
// the check: a change that falls between the two is caught (with a second thread hashing the
// document, whichever of the two sees the change first).
TEST(ConcurrentChange, ADocumentChangedWhileTheSystemCopiesItIsLeftAsTheOtherProgramLeftIt) {
    if (!test::heldDocumentsCanBeChangedByOthers())
        GTEST_SKIP() << test::heldDocumentsStayUnchanged << " (nor does Windows copy between two files for us)";
    for (const std::size_t streamBytes : {std::size_t{2} << 20, std::size_t{20} << 20}) {
        SCOPED_TRACE(streamBytes);
        test::TempDir dir;
        const fs::path file = dir / "big.doc";
        writeBytes(file, FixtureDocument::large(streamBytes));
        std::optional<std::vector<std::uint8_t>> made;
        ScopedFileAccessHooks hooks({.opened = {}, .written = [&](const DeviceWrite& write) {
                                         // Writes of ours go through a buffer of 1 MiB: more is a copy.
                                         if (write.role != DeviceRole::Replacement || write.size <= (1u << 20) || made)
                                             return;
                                         test::overwriteFileBytes(file, streamBytes / 2, "edit");
                                         made = readBytes(file);
                                     }});
        ScanState state;
        const FileResult result = ProcessFile(wide(file), state);
        ASSERT_TRUE(made) << "the stream was not copied by the system";
        EXPECT_EQ(result.Outcome, FileOutcome::ChangedDuringCompaction) << result.Reason;
        EXPECT_EQ(readBytes(file), *made);
        EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"big.doc"}) << "nothing left behind";
    }
}

// A folder scan flushes and swaps its documents in batches: a change to one of them leaves that one
// to the other program and the others compacted.
TEST(ConcurrentChange, InABatchOnlyTheChangedDocumentIsLeft) {
    if (!test::heldDocumentsCanBeChangedByOthers())
        GTEST_SKIP() << test::heldDocumentsStayUnchanged;
    test::TempDir dir;
    for (const char* name : {"a.doc", "b.doc", "c.doc"})
        writeBytes(dir / name, FixtureDocument::withFreeSectors(4));
    ScopedSwapHook hook([&](const std::u16string& name) {
        if (name.ends_with(u"b.doc"))
            test::appendFileBytes(dir / "b.doc", "more");
    });
    FolderScan scan;
    std::map<std::string, FileOutcome> outcomes;
    scan.Hooks.FileProcessed = [&](const FileResult& r) {
        outcomes[ToFilesystemPath(r.Name).filename().string()] = r.Outcome;
    };
    scan.RunScan(wide(dir.path()), u"*.doc", false);
    EXPECT_EQ(outcomes, (std::map<std::string, FileOutcome>{{"a.doc", FileOutcome::Compacted},
                                                            {"b.doc", FileOutcome::ChangedDuringCompaction},
                                                            {"c.doc", FileOutcome::Compacted}}));
    EXPECT_EQ(scan.State.FilesExamined, 3);
    EXPECT_EQ(scan.State.BytesSaved, 2 * 4 * 512);
    EXPECT_EQ(readBytes(dir / "a.doc"), FixtureDocument::minimal());
    EXPECT_EQ(fs::file_size(dir / "b.doc"), FixtureDocument::withFreeSectors(4).size() + 4);
    EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"a.doc", "b.doc", "c.doc"}));
}

// Another program writes the document while it is read, at any of its reads (its header included,
// which the first reads check): the document is reported changed, never damaged or failed, and is
// left as the other program left it.
TEST(ConcurrentChange, AWriteAtAnyReadIsReportedAsAChange) {
    if (!test::heldDocumentsCanBeChangedByOthers())
        GTEST_SKIP() << test::heldDocumentsStayUnchanged;
    const std::vector<std::uint8_t> original = FixtureDocument::withFreeSectors(4);
    std::size_t reads = 0;
    {
        test::TempDir dir;
        writeBytes(dir / "doc.doc", original);
        ScopedReadHook count([&](const DeviceRead& read) {
            if (read.role == DeviceRole::Document)
                ++reads;
        });
        ScanState state;
        EXPECT_EQ(ProcessFile(wide(dir / "doc.doc"), state).Outcome, FileOutcome::Compacted);
    }
    ASSERT_GT(reads, 1u);
    for (std::size_t at = 0; at < reads; ++at) {
        for (const std::uint64_t offset : {std::uint64_t{0}, std::uint64_t{48}, std::uint64_t{512}}) {
            SCOPED_TRACE("at read " + std::to_string(at) + ", offset " + std::to_string(offset));
            test::TempDir dir;
            const fs::path file = dir / "doc.doc";
            writeBytes(file, original);
            std::size_t seen = 0;
            std::optional<std::vector<std::uint8_t>> made;
            ScopedReadHook hook([&](const DeviceRead& read) {
                if (read.role != DeviceRole::Document || seen++ != at)
                    return;
                test::overwriteFileBytes(file, offset, "garbage!");
                made = readBytes(file);
            });
            ScanState state;
            const FileResult result = ProcessFile(wide(file), state);
            ASSERT_TRUE(made);
            EXPECT_EQ(result.Outcome, FileOutcome::ChangedDuringCompaction) << result.Reason;
            EXPECT_EQ(readBytes(file), *made);
            EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"doc.doc"}) << "nothing left behind";
        }
    }
}

// A read or a swap that fails (a file that vanished under the rename, a header gone) is a change
// when the document changed since it was held, and a failure only when it did not.
TEST(ConcurrentChange, AFailureOfAChangedDocumentIsReportedAsAChange) {
    if (!test::heldDocumentsCanBeChangedByOthers())
        GTEST_SKIP() << test::heldDocumentsStayUnchanged;
    const ECDStorageError failure("root storage release failed: Unspecified error", cfb::result::Fail);
    std::vector<ChangeCase> cases = changeCases();
    cases.push_back({"left alone", [](const fs::path&) {}});
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        writeBytes(dir / "doc.doc", FixtureDocument::withFreeSectors(1));
        const HeldFile held = HeldFile::open(dir / "doc.doc");
        c.change(dir / "doc.doc");
        FileResult result;
        RecordFailure(failure, &held, nullptr, result);
        EXPECT_EQ(result.Outcome,
                  std::string(c.name) == "left alone" ? FileOutcome::Failed : FileOutcome::ChangedDuringCompaction)
            << result.Reason;
        EXPECT_NE(result.Reason.find("root storage release failed"), std::string::npos) << result.Reason;
    }
}

TEST(ConcurrentChange, AnUntouchedDocumentIsReplacedAndKeepsItsTimesAndPermissions) {
    test::TempDir dir;
    const fs::path file = dir / "doc.doc";
    writeBytes(file, FixtureDocument::withFreeSectors(6));
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    test::setFileTimes(file, {1500000000, 123456700}, {1400000000, 765432100});
    const test::FileFacts before = factsOf(file);
    const fs::perms permissions = fs::status(file).permissions();
    int swaps = 0;
    ScopedSwapHook hook([&](const std::u16string&) { ++swaps; });
    ScanState state;
    EXPECT_EQ(ProcessFile(wide(file), state).Outcome, FileOutcome::Compacted);
    EXPECT_EQ(swaps, 1);
    const test::FileFacts after = factsOf(file);
    EXPECT_FALSE(after.sameFileAs(before));
    EXPECT_EQ(fs::status(file).permissions(), permissions);
    EXPECT_EQ(after.modified, (FileTime{1400000000, 765432100}));
    EXPECT_EQ(after.accessed.seconds, 1500000000);
    EXPECT_EQ(readBytes(file), FixtureDocument::minimal());
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"doc.doc"});
}

// A document that is its own copy, byte for byte, keeps its file: no new inode, no write, no
// change time moved.
TEST(ConcurrentChange, ADocumentThatIsItsOwnCopyIsNotReplaced) {
    test::TempDir dir;
    const fs::path file = dir / "minimal.doc";
    writeBytes(file, FixtureDocument::large(3u << 20));
    // Make it minimal first (the large fixture has free sectors), then look again.
    ScanState first;
    ASSERT_EQ(ProcessFile(wide(file), first).Outcome, FileOutcome::Compacted);
    const auto minimal = readBytes(file);
    const test::FileFacts before = factsOf(file);
    int writes = 0;
    int swaps = 0;
    ScopedFileAccessHooks hooks({{}, [&](const DeviceWrite&) { ++writes; }});
    ScopedSwapHook hook([&](const std::u16string&) { ++swaps; });
    ScanState state;
    const FileResult result = ProcessFile(wide(file), state);
    EXPECT_EQ(result.Outcome, FileOutcome::AlreadyMinimal) << result.Reason;
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(swaps, 0);
    const test::FileFacts after = factsOf(file);
    EXPECT_TRUE(after.sameFileAs(before));
    EXPECT_EQ(after.changed, before.changed);
    EXPECT_EQ(after.accessed.nanoseconds, before.accessed.nanoseconds);
    EXPECT_EQ(readBytes(file), minimal);

    // A stream byte changed in place keeps the file its own copy.
    auto changed = minimal;
    changed[changed.size() / 2] ^= 0x5A; // inside the large stream
    writeBytes(file, changed);
    ScanState again;
    EXPECT_EQ(ProcessFile(wide(file), again).Outcome, FileOutcome::AlreadyMinimal);
    EXPECT_EQ(swaps, 0);
    EXPECT_EQ(readBytes(file), changed);

    // The same size but bytes our writer would not write (an old minor version in the header):
    // replaced after all.
    auto older = minimal;
    older[cfb::header_offset::MinorVersion] = 0x3B;
    writeBytes(file, older);
    ScanState last;
    EXPECT_EQ(ProcessFile(wide(file), last).Outcome, FileOutcome::AlreadyMinimal);
    EXPECT_EQ(swaps, 1);
    EXPECT_EQ(readBytes(file), minimal);
}

TEST(ConcurrentChange, NamesOfTheLongestLengthWork) {
    test::TempDir dir;
    const fs::path file = dir / (std::string(251, 'n') + ".doc");
    writeBytes(file, FixtureDocument::withFreeSectors(2));
    ScanState state;
    EXPECT_EQ(ProcessFile(wide(file), state).Outcome, FileOutcome::Compacted);
    EXPECT_EQ(readBytes(file), FixtureDocument::minimal());
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{file.filename().string()});
}

// A temporary file of ours left by a run killed at the instant of a swap (the old or the new
// document under a temporary name) is never taken for a document.
TEST(ConcurrentChange, ALeftoverTemporaryIsNeverTakenForADocument) {
    test::TempDir dir;
    writeBytes(dir / ".kelvamor-Ab12Cd.tmp", FixtureDocument::withFreeSectors(5));
    writeBytes(dir / "doc.doc", FixtureDocument::withFreeSectors(1));
    FolderScan scan;
    scan.RunScan(wide(dir.path()), u"*.*", false);
    EXPECT_EQ(scan.State.FilesCounted, 1);
    EXPECT_EQ(scan.State.FilesExamined, 1);
    EXPECT_EQ(scan.State.BytesSaved, 512);
    EXPECT_EQ(readBytes(dir / ".kelvamor-Ab12Cd.tmp"), FixtureDocument::withFreeSectors(5));
}

} // namespace
} // namespace kelvamor
