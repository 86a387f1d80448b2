/*
 * Tests of the work pass ProcessFile and of CompactDocument, each case run against fixture
 * documents written into a fresh temporary folder. ProcessCase rows pair a way of making a file
 * with the outcome, counters, bytes and times it must leave, and one test drives every row; the
 * other tests each set up a single situation such as a held handle, links, a dry run, a sparse 5
 * GiB file or injected write failures. ScopedFileAccessHooks objects count opens and writes, or
 * throw from a chosen write, for as long as they are in scope. Each test checks the returned
 * FileResult, the ScanState counters, the file's bytes, times and inode, and the names left in the
 * folder.
 */
#include "compaction/DocumentCompactor.h"
#include "compaction/FileAccessHooks.h"
#include "compaction/cfb/CfbError.h"
#include "compaction/cfb/CompoundFileReader.h"
#include "support/NativePath.h"
#include "support/WideFiles.h"

#include "FixtureDocument.h"
#include "testsupport/FileFacts.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace kelvamor {
namespace {

namespace fs = std::filesystem;
using test::FixtureDocument;
using test::folderNames;
using test::readBytes;
using test::writeBytes;

// ProcessFile and CompactDocument take UTF-16 names, so every path goes through FromFilesystemPath
// first.
std::u16string wide(const fs::path& path) {
    return FromFilesystemPath(path);
}

// Parses the whole file from memory with strict validation and returns the root entry's class id,
// so a check can confirm that compaction kept it.
cfb::Clsid classIdOf(const fs::path& file) {
    cfb::MemoryDevice device(readBytes(file));
    return cfb::CompoundFileReader(device, cfb::Validation::Strict).root().clsid;
}

using test::factsOf;

// Whole seconds in the past, so that FILETIME's 100 ns steps hold them exactly.
void setOldTimes(const fs::path& file) {
    // The first pair is the access time and the second the modification time, each given as
    // seconds and nanoseconds.
    test::setFileTimes(file, {1500000000, 0}, {1400000000, 0});
}

// Every way a file can go through the work pass, and what must become of it.
struct ProcessCase {
    const char* name;
    std::function<void(const fs::path& file)> make;
    FileOutcome outcome;
    // Whether the file is expected to count as compound: CompoundFound must end at 1 and
    // result.Compound must match.
    bool found;
    bool unchanged;     // byte for byte
    std::int64_t saved; // -1: anything
    // Name the file is made under in the temporary folder; only the long-name lock case overrides
    // it, because its lock file name is derived from it.
    const char* fileName = "doc.doc";
};

// The compound file signature as bytes, used to make short prefixes and a file that holds nothing
// else.
const std::vector<std::uint8_t> signature(cfb::Signature.begin(), cfb::Signature.end());

std::vector<ProcessCase> processCases() {
    // Turns a byte vector into a maker that writes exactly those bytes; the vector is captured by
    // value, so each case keeps its own copy after the loop moves on.
    auto bytes = [](std::vector<std::uint8_t> content) {
        return [content](const fs::path& file) { writeBytes(file, content); };
    };
    std::vector<ProcessCase> cases;
    // Prefixes of 0 to 7 bytes of the signature: each is too short to be recognised, so it is not
    // compound, saves nothing and stays as it was.
    for (std::size_t length = 0; length < 8; ++length)
        cases.push_back({"short file",
                         bytes({signature.begin(), signature.begin() + static_cast<std::ptrdiff_t>(length)}),
                         FileOutcome::NotCompound, false, true, 0});
    cases.push_back({"text file", bytes({'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}),
                     FileOutcome::NotCompound, false, true, 0});
    // Twenty free sectors of 512 bytes each, so the expected saving is 20 * 512 = 10240 bytes and
    // the file must change.
    cases.push_back(
        {"free sectors", bytes(FixtureDocument::withFreeSectors(20)), FileOutcome::Compacted, true, false, 20 * 512});
    cases.push_back({"already minimal", bytes(FixtureDocument::minimal()), FileOutcome::AlreadyMinimal, true, true, 0});
    // The signature alone is recognised as compound yet cannot be parsed, so it counts as found
    // and is reported damaged without being touched.
    cases.push_back({"signature only", bytes(signature), FileOutcome::Damaged, true, true, 0});
    cases.push_back({"truncated",
                     [](const fs::path& file) {
                         // Drops the last 700 bytes, more than one 512-byte sector, from an
                         // otherwise valid minimal document.
                         auto content = FixtureDocument::minimal();
                         content.resize(content.size() - 700);
                         writeBytes(file, content);
                     },
                     FileOutcome::Damaged, true, true, 0});
    cases.push_back({"directory outside the file",
                     [](const fs::path& file) {
                         auto content = FixtureDocument::minimal();
                         // Only the first byte of the first directory sector field changes, so the
                         // rest of the header stays valid and the damage lies in that field alone.
                         content[cfb::header_offset::FirstDirectorySector] = 0x77;
                         writeBytes(file, content);
                     },
                     FileOutcome::Damaged, true, true, 0});
    cases.push_back({"read-only",
                     [](const fs::path& file) {
                         writeBytes(file, FixtureDocument::withFreeSectors(4));
                         // Every write bit is removed, so the document is skipped as read-only
                         // even though it holds 4 free sectors.
                         fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
                     },
                     FileOutcome::SkippedReadOnly, true, true, 0});
    cases.push_back({"LibreOffice has it open",
                     [](const fs::path& file) {
                         writeBytes(file, FixtureDocument::withFreeSectors(4));
                         // A lock file named ".~lock.<name>#" beside the document is enough to
                         // mark it as open; its content is a single byte.
                         writeBytes(file.parent_path() / (".~lock." + file.filename().string() + "#"), {'x'});
                     },
                     FileOutcome::SkippedLocked, true, true, 0});
    cases.push_back({"Word has it open (short name)",
                     [](const fs::path& file) {
                         writeBytes(file, FixtureDocument::withFreeSectors(4));
                         // For a short name the lock file is "~$" followed by the whole file name.
                         writeBytes(file.parent_path() / ("~$" + file.filename().string()), {'x'});
                     },
                     FileOutcome::SkippedLocked, true, true, 0});
    cases.push_back({"Word has it open (long name)",
                     [](const fs::path& file) {
                         writeBytes(file, FixtureDocument::withFreeSectors(4));
                         // For a long name the lock file keeps the "~$" prefix but drops the first
                         // two characters: "Quarterly report.doc" gives "~$arterly report.doc".
                         writeBytes(file.parent_path() / "~$arterly report.doc", {'x'});
                     },
                     FileOutcome::SkippedLocked, true, true, 0, "Quarterly report.doc"});
    return cases;
}

TEST(ProcessFile, HandlesEveryKindOfFileAndCountsIt) {
    for (const ProcessCase& c : processCases()) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path file = dir / c.fileName;
        c.make(file);
        const auto before = readBytes(file);
        const auto namesBefore = folderNames(dir.path());
        setOldTimes(file);
        const test::FileFacts timesBefore = factsOf(file); // after reading: a read may move the access time

        ScanState state;
        // Starting BytesSaved at 1000 shows the pass adds to the counter rather than overwriting
        // it: the free-sectors row must end at 1000 + 10240.
        state.BytesSaved = 1000;
        const FileResult result = ProcessFile(wide(file), state);
        const test::FileFacts timesAfter = factsOf(file);

        EXPECT_EQ(result.Outcome, c.outcome) << result.Reason;
        EXPECT_EQ(state.FilesExamined, 1);
        EXPECT_EQ(state.CompoundFound, c.found ? 1 : 0);
        if (c.saved >= 0) {
            EXPECT_EQ(state.BytesSaved, 1000 + c.saved);
            EXPECT_EQ(result.BytesSaved(), c.saved);
        }
        EXPECT_EQ(result.SizeBefore, before.size()); // also for a file that is not compound (reports show it)
        EXPECT_EQ(result.Compound, c.found);
        if (c.unchanged) {
            EXPECT_EQ(readBytes(file), before);
        }
        EXPECT_EQ(folderNames(dir.path()), namesBefore) << "a temporary file was left behind";
        // Whole seconds of the modification time must hold for every outcome, skipped and failed
        // ones included.
        EXPECT_EQ(timesAfter.modified.seconds, timesBefore.modified.seconds);
        // For files that end up minimal, both times hold to the nanosecond, the class id survives,
        // and the size equals the minimal fixture's size.
        if (c.outcome == FileOutcome::Compacted || c.outcome == FileOutcome::AlreadyMinimal) {
            EXPECT_EQ(timesAfter.accessed, timesBefore.accessed);
            EXPECT_EQ(timesAfter.modified, timesBefore.modified);
            EXPECT_EQ(classIdOf(file), FixtureDocument::ClassId);
            EXPECT_EQ(fs::file_size(file), FixtureDocument::minimal().size());
        }
        // Any outcome other than these three must carry a reason for the report.
        if (c.outcome != FileOutcome::Compacted && c.outcome != FileOutcome::AlreadyMinimal &&
            c.outcome != FileOutcome::NotCompound) {
            EXPECT_FALSE(result.Reason.empty());
        }
    }
}

TEST(ProcessFile, ADocumentHeldByAnotherHandleOfTheProgramIsLeftAlone) {
    // An exclusive holder keeps even the signature from being read (the file is examined, not
    // found, and reported as such); one that lets others read lets the test pass and refuses the
    // open for writing.
    for (const std::uint32_t share : {0u, FILE_SHARE_READ}) {
        SCOPED_TRACE(share);
        test::TempDir dir;
        const fs::path file = dir / "held.xls";
        writeBytes(file, FixtureDocument::withFreeSectors(4));
        ScanState state;
        FileResult result;
        {
            // The holder stays open for the whole of ProcessFile, with either no sharing or read
            // sharing.
            TFileHandle holder = WideCreateFile(wide(file), GENERIC_READ, share, OPEN_EXISTING, 0);
            ASSERT_TRUE(holder.valid());
            result = ProcessFile(wide(file), state);
        } // an exclusive holder keeps the test from reading too, where share modes bind
        if (share == 0) {
            EXPECT_EQ(result.Outcome, FileOutcome::LockedUnread);
            EXPECT_EQ(state.CompoundFound, 0);
            EXPECT_EQ(state.FilesExamined, 1);
        } else {
            EXPECT_EQ(result.Outcome, FileOutcome::SkippedLocked) << result.Reason;
            EXPECT_EQ(state.CompoundFound, 1);
        }
        EXPECT_EQ(readBytes(file), FixtureDocument::withFreeSectors(4));
        EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"held.xls"});
    }
}

// Counting mode must open nothing: even a file that does not exist is counted, which gives
// FilesCounted 2 and FilesExamined 0.
TEST(ProcessFile, TheCountingPassOnlyCountsAndOpensNothing) {
    test::TempDir dir;
    writeBytes(dir / "a.doc", FixtureDocument::withFreeSectors(4));
    int opened = 0;
    ScopedFileAccessHooks hooks({[&](const std::u16string&) { ++opened; }, {}});
    ScanState state;
    state.Counting = true;
    EXPECT_EQ(ProcessFile(wide(dir / "a.doc"), state).Outcome, FileOutcome::Counted);
    EXPECT_EQ(ProcessFile(wide(dir / "missing.doc"), state).Outcome, FileOutcome::Counted);
    EXPECT_EQ(state.FilesCounted, 2);
    EXPECT_EQ(state.FilesExamined, 0);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(readBytes(dir / "a.doc"), FixtureDocument::withFreeSectors(4));

    // The same state switched back to the work pass shows that the hook does fire, so the zero
    // above comes from counting and not from a hook that never runs.
    state.Counting = false;
    ProcessFile(wide(dir / "a.doc"), state);
    EXPECT_GT(opened, 0) << "the hook sees the work pass's opens";
}

TEST(ProcessFile, LinksStayLinksAndTheirTargetIsCompacted) {
    if (!test::symbolicLinksCanBeMade())
        GTEST_SKIP() << test::noSymbolicLinks;
    test::TempDir dir;
    writeBytes(dir / "target.doc", FixtureDocument::withFreeSectors(8));
    // The link target is relative, resolved against the link's own folder.
    fs::create_symlink("target.doc", dir / "link.doc");
    ScanState state;
    EXPECT_EQ(ProcessFile(wide(dir / "link.doc"), state).Outcome, FileOutcome::Compacted);
    // The replacement is made at the target, so the link stays a link and 8 * 512 = 4096 bytes are
    // saved.
    EXPECT_TRUE(fs::is_symlink(dir / "link.doc"));
    EXPECT_EQ(readBytes(dir / "target.doc"), FixtureDocument::minimal());
    EXPECT_EQ(state.BytesSaved, 8 * 512);
    EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"link.doc", "target.doc"}));
}

// A document with several hard links is left as it is, whichever link leads to it: a new file
// would split the links, and rewriting it in place could not survive a crash half-way.
TEST(ProcessFile, AHardLinkedDocumentIsLeftUntouchedWithItsReason) {
    test::TempDir dir;
    writeBytes(dir / "a.doc", FixtureDocument::withFreeSectors(8));
    fs::create_hard_link(dir / "a.doc", dir / "b.doc");
    std::vector<std::string> names{"a.doc", "b.doc"};
    if (test::symbolicLinksCanBeMade()) {
        fs::create_symlink("b.doc", dir / "link.doc");
        names.push_back("link.doc");
    }
    const test::FileFacts before = factsOf(dir / "a.doc");
    int documentWrites = 0;
    // The hook counts writes to any device, the document's and any temporary file's, and the count
    // must stay at zero across every name.
    ScopedFileAccessHooks hooks({{}, [&](const DeviceWrite&) { ++documentWrites; }});
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ScanState state;
        const FileResult result = ProcessFile(wide(dir / name), state);
        EXPECT_EQ(result.Outcome, FileOutcome::SkippedHardLinked);
        // a.doc and b.doc make two links; a symbolic link adds none, so the reason says 2
        // whichever name is processed.
        EXPECT_NE(result.Reason.find("2 hard links"), std::string::npos) << result.Reason;
        EXPECT_TRUE(result.NotCompacted());
        EXPECT_EQ(state.CompoundFound, 1);
        EXPECT_EQ(state.BytesSaved, 0);
    }
    EXPECT_EQ(documentWrites, 0) << "nothing was written anywhere";
    const test::FileFacts after = factsOf(dir / "a.doc");
    EXPECT_TRUE(after.sameFileAs(before));
    EXPECT_EQ(after.links, 2u);
    if (!test::readsStampAccessTime()) { // else the access time the signature's read moved was put back
        EXPECT_EQ(after.changed, before.changed);
    }
    EXPECT_EQ(after.accessed, before.accessed);
    EXPECT_EQ(readBytes(dir / "b.doc"), FixtureDocument::withFreeSectors(8));
    EXPECT_EQ(folderNames(dir.path()), names);
}

TEST(ProcessFile, ADryRunMeasuresAndChangesNothing) {
    test::TempDir dir;
    writeBytes(dir / "a.ppt", FixtureDocument::withFreeSectors(12));
    setOldTimes(dir / "a.ppt");
    const test::FileFacts before = factsOf(dir / "a.ppt");
    ScanState state;
    // A dry run still measures: the outcome is Compacted, SizeAfter is the minimal size and 12 *
    // 512 = 6144 bytes are counted, yet the file's bytes and modification time stay as they were.
    state.DryRun = true;
    const FileResult result = ProcessFile(wide(dir / "a.ppt"), state);
    EXPECT_EQ(result.Outcome, FileOutcome::Compacted);
    EXPECT_EQ(result.SizeAfter, FixtureDocument::minimal().size());
    EXPECT_EQ(state.BytesSaved, 12 * 512);
    EXPECT_EQ(readBytes(dir / "a.ppt"), FixtureDocument::withFreeSectors(12));
    EXPECT_EQ(factsOf(dir / "a.ppt").modified, before.modified);
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"a.ppt"});
}

TEST(ProcessFile, SizesAreCountedInFull64Bits) {
    // A sparse file of 5 GiB with the signature: damaged, but its size must come through whole.
    test::TempDir dir;
    const fs::path file = dir / "huge.doc";
    writeBytes(file, signature);
    // 5ull << 30 is 5 GiB, which does not fit in 32 bits; a size cut to 32 bits would come out as
    // 1 GiB.
    fs::resize_file(file, 5ull << 30);
    ScanState state;
    const FileResult result = ProcessFile(wide(file), state);
    EXPECT_EQ(result.Outcome, FileOutcome::Damaged) << result.Reason;
    EXPECT_EQ(result.SizeBefore, 5ull << 30);
    // A damaged file is not rewritten, so SizeAfter equals SizeBefore and nothing is counted as
    // saved.
    EXPECT_EQ(result.SizeAfter, 5ull << 30);
    EXPECT_EQ(state.BytesSaved, 0);
}

// Every write of a compaction fails in turn (a full disk, then a plain write fault): the document
// stays byte for byte as it was and no temporary file remains, whichever write it was.
// A compacted document compacted again is a fixed point: the same bytes, the same file (inode),
// whatever the document was before, a same-size one in a layout our writer would not make
// included (an old minor version in the header, replaced the first time).
TEST(CompactDocument, ASecondCompactionChangesNothing) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"with free sectors", FixtureDocument::withFreeSectors(5, 3)},
        {"minimal in another layout",
         [] {
             // The same size as a minimal document but with a header minor version our writer does
             // not write, so the first compaction has to rewrite it.
             auto bytes = FixtureDocument::minimal(4);
             bytes[cfb::header_offset::MinorVersion] = 0x3B;
             return bytes;
         }()},
        {"large", FixtureDocument::large(1u << 20, 5)},
        {"fragmented", FixtureDocument::fragmented(600000, 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path file = dir / "doc.doc";
        writeBytes(file, c.bytes);
        const FileResult first = CompactDocument(wide(file));
        ASSERT_FALSE(first.NotCompacted()) << first.Reason;
        ASSERT_NE(readBytes(file), c.bytes) << "the first compaction is to rewrite the document";
        const std::vector<std::uint8_t> once = readBytes(file);
        const test::FileFacts before = factsOf(file);
        const FileResult second = CompactDocument(wide(file));
        // The second pass must find nothing to do and keep the same inode, which shows that it
        // does not swap in an identical copy.
        EXPECT_EQ(second.Outcome, FileOutcome::AlreadyMinimal) << second.Reason;
        EXPECT_EQ(readBytes(file), once);
        EXPECT_TRUE(factsOf(file).sameFileAs(before)) << "the document keeps its file";
    }
}

TEST(CompactDocument, AFailingWriteAnywhereLeavesTheDocumentIntact) {
    test::TempDir dir;
    const fs::path file = dir / "doc.doc";
    const auto original = FixtureDocument::withFreeSectors(16);

    // The temporary storage stays in memory below its limit; count the writes of a clean run.
    writeBytes(file, original);
    // A clean run's write count sets the range of the loop below, so failing writes numbered 1
    // through that count cover each write the compaction makes.
    int writes = 0;
    {
        ScopedFileAccessHooks hooks({{}, [&](const DeviceWrite&) { ++writes; }});
        CompactDocument(wide(file));
    }
    ASSERT_GE(writes, 1);

    // Each result code is injected at each write in turn by throwing CfbError from the write hook.
    for (const cfb::HResult failure : {cfb::result::DiskFull, cfb::result::WriteFault}) {
        for (int failing = 1; failing <= writes; ++failing) {
            SCOPED_TRACE("write " + std::to_string(failing) + " fails with " + std::to_string(failure));
            writeBytes(file, original);
            int seen = 0;
            ScopedFileAccessHooks hooks({{}, [&](const DeviceWrite&) {
                                             // seen starts again at zero for each run, so only the
                                             // write numbered failing throws.
                                             if (++seen == failing)
                                                 throw cfb::CfbError(failure, "injected");
                                         }});
            ScanState state;
            const FileResult result = ProcessFile(wide(file), state);
            EXPECT_EQ(result.Outcome, FileOutcome::Failed);
            // The reason must include the text of the injected result code, which shows that the
            // error reaches the report.
            EXPECT_NE(result.Reason.find(cfb::resultText(failure)), std::string::npos) << result.Reason;
            EXPECT_EQ(readBytes(file), original);
            // Only doc.doc may remain, so any temporary file made before the failure must have
            // been removed.
            EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"doc.doc"});
            EXPECT_EQ(state.BytesSaved, 0);
        }
    }
}

} // namespace
} // namespace kelvamor
