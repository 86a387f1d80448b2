#include "compaction/DocumentCompactor.h"
#include "compaction/FileAccessHooks.h"
#include "compaction/cfb/StreamHash.h"
#include "support/NativePath.h"

#include "FixtureDocument.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>

namespace kelvamor {
namespace {

namespace fs = std::filesystem;
using test::FixtureDocument;
using test::folderNames;
using test::readBytes;
using test::writeBytes;

std::u16string wide(const fs::path& path) { return FromFilesystemPath(path); }

// Where a run of bytes lies in the minimal form of the fixture, which is what a compaction writes.
std::uint64_t offsetInMinimal(const std::vector<std::uint8_t>& needle) {
    const std::vector<std::uint8_t> minimal = FixtureDocument::minimal();
    const auto found = std::search(minimal.begin(), minimal.end(), needle.begin(), needle.end());
    EXPECT_NE(found, minimal.end());
    return static_cast<std::uint64_t>(found - minimal.begin());
}

// Flips one byte of the new document where the given offset of the written file falls.
ScopedWriteAlteration::Alteration flipByteAt(std::uint64_t target) {
    return [target](const DeviceWrite& write, std::span<std::uint8_t> bytes) {
        if (write.role == DeviceRole::Replacement && target >= write.offset && target < write.offset + bytes.size())
            bytes[target - write.offset] ^= 0x40;
    };
}

// ---- The hash: the published XXH64 values, whatever the pieces ----

TEST(StreamHash, GivesTheAlgorithmsValuesInAnyPieces) {
    // Reference values of XXH64 for the byte pattern (i * 131 + 7) mod 256, seed 0.
    const struct {
        std::size_t length;
        std::uint64_t value;
    } cases[] = {{0, 0xEF46DB3751D8E999ull},  {1, 0xA96C7F0CE858BBB7ull},  {3, 0xBED43740EE6332BBull},
                 {4, 0xFA212AE44B3BB23Dull},  {8, 0x994B676B71CE94DDull},  {31, 0x6711D55E306B5D8Full},
                 {32, 0x07F7B8E3BC5D6E25ull}, {33, 0x09F85EEB4E1CBE9Full}, {1000, 0x0BF0BDBCC82EB373ull}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::vector<std::uint8_t> bytes(c.length);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
        cfb::StreamHash hash;
        hash.update(bytes);
        EXPECT_EQ(hash.value(), c.value);
    }
    std::vector<std::uint8_t> bytes(100003);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
    cfb::StreamHash whole;
    whole.update(bytes);
    for (const std::size_t piece : {1u, 3u, 31u, 32u, 33u, 4096u}) {
        SCOPED_TRACE(piece);
        cfb::StreamHash pieces;
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            pieces.update(std::span(bytes).subspan(at, std::min(piece, bytes.size() - at)));
        EXPECT_EQ(pieces.value(), whole.value());
        EXPECT_EQ(pieces.length(), bytes.size());
    }
    bytes[50000] ^= 1;
    cfb::StreamHash changed;
    changed.update(bytes);
    EXPECT_NE(changed.value(), whole.value());
}

// ---- Read-back verification ----

// A writer that gets a byte wrong without reporting anything: the check catches it, the document
// stays byte for byte, the run counts it as failed with the reason, and nothing is left behind.
TEST(Verification, CatchesANewFileThatDiffersAndKeepsTheOriginal) {
    std::vector<std::uint8_t> streamStart(64);
    for (std::size_t i = 0; i < streamStart.size(); ++i) // the start of a stream of the fixture
        streamStart[i] = static_cast<std::uint8_t>(i * 31 + 3 * 7 + 1);
    const std::vector<std::uint8_t> classId(FixtureDocument::ClassId.begin(), FixtureDocument::ClassId.end());
    const struct {
        const char* name;
        std::uint64_t offset;
        const char* reason;
    } cases[] = {
        {"a flipped byte in a stream", offsetInMinimal(streamStart) + 10, ": bytes differ"},
        {"a wrong class identifier", offsetInMinimal(classId) + 3, "root storage / (root): class identifier differs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path file = dir / "doc.doc";
        const auto original = FixtureDocument::withFreeSectors(5);
        writeBytes(file, original);
        ScopedWriteAlteration fault(flipByteAt(c.offset));

        ScanState state;
        const FileResult result = ProcessFile(wide(file), state);
        EXPECT_EQ(result.Outcome, FileOutcome::Failed);
        EXPECT_NE(result.Reason.find("new file differs from the original"), std::string::npos) << result.Reason;
        EXPECT_NE(result.Reason.find(c.reason), std::string::npos) << result.Reason;
        EXPECT_EQ(readBytes(file), original);
        EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"doc.doc"});
        EXPECT_EQ(state.BytesSaved, 0);
        EXPECT_EQ(state.CompoundFound, 1);

        // The same fault without the check goes through unnoticed: the check is what caught it.
        state.Verify = false;
        EXPECT_EQ(ProcessFile(wide(file), state).Outcome, FileOutcome::Compacted);
        EXPECT_NE(readBytes(file), FixtureDocument::minimal());
    }
}

// ---- Backups ----

TEST(Backup, KeepsTheOriginalAndNeverOverwritesOne) {
    test::TempDir dir;
    const fs::path file = dir / "doc.doc";
    const fs::path backup = dir / "backup" / "deep" / "doc.doc";
    const auto original = FixtureDocument::withFreeSectors(7);
    writeBytes(file, original);

    CompactDocument(wide(file), {true, wide(backup)});
    EXPECT_EQ(readBytes(backup), original);
    EXPECT_EQ(readBytes(file), FixtureDocument::minimal());

    // A second compaction of the (now minimal) document may not touch the first backup: the
    // document is left as it is instead.
    const auto second = FixtureDocument::withFreeSectors(3, 2);
    writeBytes(file, second);
    ScanState state;
    state.BackupFolder = wide(dir / "unused");
    const FileResult result = ExamineFile(wide(file), state, wide(backup));
    EXPECT_EQ(result.Outcome, FileOutcome::Failed);
    EXPECT_NE(result.Reason.find("backup failed"), std::string::npos) << result.Reason;
    EXPECT_EQ(readBytes(backup), original);
    EXPECT_EQ(readBytes(file), second);
    EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"backup", "doc.doc"}));
}

TEST(Backup, GoesAgainWhenTheDocumentIsNotReplaced) {
    test::TempDir dir;
    const fs::path file = dir / "doc.doc";
    const fs::path backup = dir / "backup" / "doc.doc";
    const auto original = FixtureDocument::withFreeSectors(7);
    writeBytes(file, original);
    std::vector<std::uint8_t> classId(FixtureDocument::ClassId.begin(), FixtureDocument::ClassId.end());
    ScopedWriteAlteration fault(flipByteAt(offsetInMinimal(classId)));
    ScanState state;
    const FileResult result = ExamineFile(wide(file), state, wide(backup));
    EXPECT_EQ(result.Outcome, FileOutcome::Failed) << result.Reason;
    EXPECT_EQ(readBytes(file), original);
    EXPECT_FALSE(fs::exists(backup)) << "a backup of a document that was not replaced stays behind";
}

} // namespace
} // namespace kelvamor
