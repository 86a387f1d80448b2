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

std::u16string wide(const fs::path& path) {
    return FromFilesystemPath(path);
}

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

// ---- The hash: XXH3's values, whatever the pieces ----

TEST(StreamHash, GivesTheAlgorithmsValuesInAnyPieces) {
    // XXH3 (64 bits, seed 0) of the byte pattern (i * 131 + 7) mod 256: the empty input's value is
    // the one the algorithm's description publishes; the lengths cross its internal boundaries
    // (the short-input cases up to 16, 128 and 240 bytes, then stripes of 64 bytes).
    const struct {
        std::size_t length;
        std::uint64_t value;
    } cases[] = {{0, 0x2D06800538D394C2ull},   {1, 0x4C5CCA45D0F4811Full},   {3, 0x6E3E2670E61106ACull},
                 {4, 0x5C4C63133443D03Full},   {8, 0xF9FD4DD0B04D78F5ull},   {16, 0x86ABF6BACCEA0858ull},
                 {17, 0xB58BF5DC5022D071ull},  {128, 0x10D17F72C0CCBA41ull}, {129, 0x1648BDC3DB49D1A2ull},
                 {240, 0xB6CFAF343FAB81E6ull}, {241, 0x956CAE592C67279Eull}, {1000, 0x571D5CBFEF44331Bull}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::vector<std::uint8_t> bytes(c.length);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
        cfb::StreamHash hash;
        hash.update(bytes);
        EXPECT_EQ(hash.value(), c.value);
        const cfb::StreamHash copy = hash; // a copy goes on from the same point
        EXPECT_EQ(copy.value(), c.value);
    }
    std::vector<std::uint8_t> bytes(100003);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
    cfb::StreamHash whole;
    whole.update(bytes);
    for (const std::size_t piece : {1u, 3u, 63u, 64u, 65u, 240u, 1024u, 4096u}) {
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

// A sequence longer than a chunk: its value is the combination of its chunks' values, the same fed
// in one pass or chunk by chunk; a sequence of exactly one chunk keeps the plain value.
TEST(StreamHash, LongSequencesCombineTheirChunks) {
    constexpr std::uint64_t chunk = cfb::StreamHash::ChunkSize;
    std::vector<std::uint8_t> piece(1u << 20);
    for (const std::uint64_t length : {chunk - 1, chunk, chunk + 1, 2 * chunk + 12345}) {
        SCOPED_TRACE(length);
        cfb::StreamHash whole;
        cfb::StreamHash plain; // one XXH3 state over everything would give this
        std::vector<std::uint64_t> chunks;
        cfb::StreamHash current;
        for (std::uint64_t at = 0; at < length;) {
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>({piece.size() - 7, length - at, chunk - at % chunk}));
            for (std::size_t i = 0; i < n; ++i)
                piece[i] = static_cast<std::uint8_t>((at + i) * 131 + 7);
            whole.update(std::span(piece).first(n));
            current.update(std::span(piece).first(n));
            at += n;
            if (at % chunk == 0 || at == length) {
                chunks.push_back(current.value());
                current = cfb::StreamHash();
            }
        }
        EXPECT_EQ(whole.length(), length);
        EXPECT_EQ(whole.value(), cfb::StreamHash::combine(chunks));
        EXPECT_EQ(chunks.size() == 1, length <= chunk);
        const cfb::StreamHash copy = whole;
        EXPECT_EQ(copy.value(), whole.value());
    }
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
