/*
 * Checks the bytes a CompoundFileWriter lays down, not only the tree read back from them. It
 * checks which major version and range-lock handling the writer picks for very large streams. It
 * checks that bytes the source no longer uses (stream slack, unused slot names, trailing free
 * sectors) never reach the output. It checks that documents from an external generator copy to the
 * minimum size and to the same bytes whatever the source's layout. CountingDevice lets huge files
 * be written while keeping only their front, and readFat rebuilds the FAT from those front bytes
 * through the header and DIFAT.
 */
#include "compaction/cfb/CompoundFileWriter.h"

#include "compaction/cfb/CompoundFileReader.h"
#include "compaction/cfb/DirectoryEntry.h"
#include "compaction/cfb/Header.h"
#include "compaction/cfb/LittleEndian.h"
#include "compaction/cfb/WriterTestSupport.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace kelvamor::cfb {
namespace {

// Counts what a writer produces and keeps only the front of it (header, FAT, DIFAT, directory),
// so that files of gigabytes can be written in a unit test without the bytes.
class CountingDevice : public ByteDevice {
public:
    // The front is allocated and zero-filled once; writes past it only move size_, so nothing
    // beyond `keep` bytes is ever stored.
    explicit CountingDevice(std::size_t keep) : front_(keep, 0) {}
    std::uint64_t size() const override { return size_; }
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> data) override {
        // Offsets at or past the kept front read as zero bytes, the same answer as a read past the
        // end of a file.
        if (offset >= front_.size())
            return 0;
        // With a 100-byte front, a 64-byte read at offset 80 copies 20 bytes and reports 20.
        const std::size_t n = std::min<std::size_t>(data.size(), front_.size() - offset);
        std::memcpy(data.data(), front_.data() + offset, n);
        return n;
    }
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
        // size_ is the highest end ever written, so a gap counts toward the size as in a sparse
        // file: one 10-byte write at offset 1000 gives a size of 1010.
        size_ = std::max(size_, offset + data.size());
        // Only the part overlapping the front is kept; a write straddling the boundary is clipped
        // to front_.size() - offset bytes.
        if (offset < front_.size())
            std::memcpy(front_.data() + offset, data.data(),
                        std::min<std::size_t>(data.size(), front_.size() - offset));
    }
    // Nothing is buffered, so there is nothing to flush.
    void flush() override {}
    const std::vector<std::uint8_t>& front() const { return front_; }

private:
    std::vector<std::uint8_t> front_;
    std::uint64_t size_ = 0;
};

// The FAT of a file whose tables lie within `bytes`, listed through the header and the DIFAT.
std::vector<SectorId> readFat(const std::vector<std::uint8_t>& bytes) {
    const Header h = Header::decode(std::span<const std::uint8_t, HeaderSize>(bytes.data(), HeaderSize));
    const std::uint64_t ss = h.sectorSize();
    // Sector id n starts at (n + 1) * ss because the header takes the first slot: with 512-byte
    // sectors, sector 0 is at 512 and sector 3 at 2048.
    auto sectorAt = [&](SectorId id) { return bytes.data() + (std::uint64_t{id} + 1) * ss; };
    // The header lists at most 109 FAT sector ids; any others come from the DIFAT sector chain
    // that starts at firstDifatSector.
    std::vector<SectorId> fatSectors(h.difat.begin(), h.difat.begin() + std::min<std::uint32_t>(h.fatSectorCount, 109));
    for (SectorId d = h.firstDifatSector; d != EndOfChain;) {
        const std::uint8_t* p = sectorAt(d);
        // A DIFAT sector holds ss/4 - 1 ids, for example 127 with 512-byte sectors, because its
        // last four bytes link to the next DIFAT sector. The loop stops at fatSectorCount, so
        // unused ids in the last DIFAT sector are skipped.
        for (std::uint64_t i = 0; i + 1 < ss / 4 && fatSectors.size() < h.fatSectorCount; ++i)
            fatSectors.push_back(le::load32(p + 4 * i));
        d = le::load32(p + ss - 4);
    }
    std::vector<SectorId> fat;
    // The FAT is its sectors' entries joined in DIFAT order, ss/4 per sector. Its length is
    // therefore a whole number of sectors' worth and may exceed the file's sector count.
    for (SectorId s : fatSectors)
        for (std::uint64_t i = 0; i < ss / 4; ++i)
            fat.push_back(le::load32(sectorAt(s) + 4 * i));
    return fat;
}

// ---------------------------------------------------------------- version choice

TEST(CompoundFileWriterVersion, VersionFourOnlyWhenVersionThreeCannotHoldTheContent) {
    struct Case {
        const char* what;
        std::uint64_t streamSize;
        std::uint16_t version;
        bool rangeLock;
    } const cases[] = {
        {"1 GiB", 1ull << 30, 3, false},
        {"2 GiB - 32 MiB", (2ull << 30) - (32ull << 20), 3, false},
        {"2 GiB - 8 MiB: too big for version 3, below the lock in version 4", (2ull << 30) - (8ull << 20), 4, false},
        {"2 GiB + 1", (2ull << 30) + 1, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TreeNode tree = test::makeFlatTree({c.streamSize, 100, 0});
        // Only 32 MiB is kept, yet device.size() still reflects every byte of the multi-gigabyte
        // stream.
        CountingDevice device(32u << 20);
        test::UntouchedSource source;
        const MinimalLayout layout = CompoundFileWriter(device).write(tree, source);
        EXPECT_EQ(layout.majorVersion(), c.version);
        EXPECT_EQ(layout.hasRangeLockSector(), c.rangeLock);
        EXPECT_EQ(device.size(), layout.fileSize());
        EXPECT_EQ(device.size(), minimumFileSize(tree));

        const Header h = Header::decode(std::span<const std::uint8_t, HeaderSize>(device.front().data(), HeaderSize));
        EXPECT_EQ(h.majorVersion, c.version);
        const std::vector<SectorId> fat = readFat(device.front());
        // The header slot is not a sector: a 1536-byte file with 512-byte sectors has (1536 - 512)
        // / 512 = 2.
        const std::uint64_t sectors = (device.size() - h.sectorSize()) / h.sectorSize();
        ASSERT_GE(fat.size(), sectors);
        if (c.rangeLock) {
            // The sector holding the range-lock bytes carries nothing and belongs to no chain.
            const SectorId lock = (RangeLockOffset - h.sectorSize()) / h.sectorSize();
            ASSERT_LT(lock, sectors);
            EXPECT_EQ(fat[lock], EndOfChain);
            EXPECT_EQ(fat[lock - 1], lock + 1) << "the stream's chain steps over it";
            // No FAT entry names the lock sector, so no chain ever leads into it.
            EXPECT_EQ(std::count(fat.begin(), fat.end(), lock), 0);
        }
        // Entries past the last real sector only pad out the final FAT sector and must all be
        // free.
        EXPECT_TRUE(std::all_of(fat.begin() + static_cast<std::ptrdiff_t>(sectors), fat.end(),
                                [](SectorId v) { return v == FreeSector; }));

        // Every table lies in the kept front, so the strict reader can check the whole structure.
        CompoundFileReader reader(device, Validation::Strict);
        test::expectSameTree(tree, reader.root());
    }
}

// ---------------------------------------------------------------- no stale bytes

constexpr char marker[] = "DELETED-TEXT-MUST-NOT-SURVIVE-";

// Writes the marker over the half-open range [from, to), choosing each character by absolute
// offset. A stamped run can therefore begin anywhere inside the marker text.
void stamp(std::vector<std::uint8_t>& bytes, std::uint64_t from, std::uint64_t to) {
    for (std::uint64_t i = from; i < to; ++i)
        bytes[i] = static_cast<std::uint8_t>(marker[i % (sizeof marker - 1)]);
}

// A file whose every unused byte holds a marker: stream slack, mini-stream slack, the names of
// unused directory slots and free sectors at the end.
std::vector<std::uint8_t> markedSource(const TreeNode& tree) {
    // The tree is written cleanly first and only unused bytes are then overwritten, so the live
    // bytes keep the pattern checked later.
    MemoryDevice clean;
    test::PatternSource pattern;
    const MinimalLayout layout = CompoundFileWriter(clean).write(tree, pattern);
    std::vector<std::uint8_t> bytes = clean.bytes();
    const std::uint64_t ss = layout.sectorSize();
    auto offsetOf = [&](std::uint64_t sector) { return (sector + 1) * ss; };
    auto roundUp = [](std::uint64_t v, std::uint64_t unit) { return (v + unit - 1) / unit * unit; };

    // The directory and the mini stream are each addressed as one run from their first physical
    // sector.
    const std::uint64_t dir = offsetOf(layout.physical(layout.firstDirectory()));
    // Slots are counted over whole directory sectors; with 128-byte entries, one 512-byte sector
    // gives 4 slots.
    const std::uint64_t slots = layout.directorySectors() * ss / DirectoryEntrySize;
    const std::uint64_t miniStream = offsetOf(layout.physical(layout.firstMiniStream()));
    for (std::uint64_t i = 0; i < slots; ++i) {
        const std::uint64_t at = dir + i * DirectoryEntrySize;
        const DirectoryEntry e = DirectoryEntry::decode(
            std::span<const std::uint8_t, DirectoryEntrySize>(bytes.data() + at, DirectoryEntrySize));
        if (e.type() == ObjectType::Unused) {
            // An entry's first 64 bytes are its name field.
            stamp(bytes, at, at + 64); // the name field of an unused slot
        } else if (e.type() == ObjectType::Root) {
            // The root's stream size is the mini stream's length, and its slack runs to the next
            // sector boundary. A 1000-byte mini stream with 512-byte sectors gets bytes 1000 to
            // 1024 stamped.
            stamp(bytes, miniStream + e.streamSize, miniStream + roundUp(e.streamSize, ss));
        } else if (e.type() == ObjectType::Stream && e.streamSize >= MiniStreamCutoff) {
            const std::uint64_t start = offsetOf(e.startSector);
            stamp(bytes, start + e.streamSize, start + roundUp(e.streamSize, ss));
        } else if (e.type() == ObjectType::Stream && e.streamSize > 0) {
            // Smaller non-empty streams sit in the mini stream at startSector * MiniSectorSize;
            // their slack is rounded to a mini sector. Empty streams own no bytes and are skipped.
            const std::uint64_t start = miniStream + std::uint64_t{e.startSector} * MiniSectorSize;
            stamp(bytes, start + e.streamSize, start + roundUp(e.streamSize, MiniSectorSize));
        }
    }
    // Sectors past the end that the FAT already lists as free.
    const std::uint64_t room = layout.fatSectors() * layout.entriesPerSector() - layout.physicalSectors();
    const std::uint64_t end = bytes.size();
    bytes.resize(end + room * ss);
    stamp(bytes, end, bytes.size());
    return bytes;
}

TEST(CompoundFileWriterOutput, StaleBytesOfTheSourceAreNotCarried) {
    const TreeNode tree = test::makeRandomTree({.seed = 21, .elements = 57, .maxStreamSize = 30000});
    MemoryDevice source(markedSource(tree));
    // The marker must be present in the source, or the absence check on the output would pass
    // without proving anything.
    const std::string needle(marker, 8);
    ASSERT_NE(std::search(source.bytes().begin(), source.bytes().end(), needle.begin(), needle.end()),
              source.bytes().end());

    CompoundFileReader reader(source);
    MemoryDevice output;
    CompoundFileWriter(output).write(reader.root(), reader);
    // Reading the pattern back from the marked source shows that stamping touched no live byte.
    test::expectPatternBytes(tree, reader.root(), reader);

    const std::string text(marker, sizeof marker - 1);
    // Every 6-character window of the marker is searched for, because stamped runs start at
    // arbitrary points in the text and a carried-over slack run may be short.
    for (std::size_t i = 0; i + 6 <= text.size(); ++i) {
        const std::string piece = text.substr(i, 6);
        ASSERT_EQ(std::search(output.bytes().begin(), output.bytes().end(), piece.begin(), piece.end()),
                  output.bytes().end())
            << "marker piece \"" << piece << "\" found in the output";
    }
    // Dropping the stale bytes must also leave the file at its minimum size.
    EXPECT_EQ(output.size(), minimumFileSize(tree));
}

// ---------------------------------------------------------------- documents from the generator

struct GeneratedCopy {
    // Where the generator wrote the source document.
    std::filesystem::path source;
    // The bytes the writer produced when copying that document.
    std::vector<std::uint8_t> output;
};

// Runs the generator under python3 to make dir/name.cfb and copies it with the writer. It then
// checks that a strict reading of the copy matches the tree and stream bytes read from the source.
GeneratedCopy copyGenerated(const test::TempDir& dir, const std::string& name, const std::string& options) {
    GeneratedCopy copy{dir / (name + ".cfb"), {}};
    std::string out;
    // Stderr is merged into `out` so that a failing generator run prints its messages.
    const int rc = test::runCommand("/usr/bin/python3 " + test::quoted(*test::sharedTool("mkcfb")) + " " +
                                        test::quoted(copy.source) + " -q " + options + " 2>&1",
                                    out);
    EXPECT_EQ(rc, 0) << out;
    MemoryDevice source(test::toBytes(test::readFileBytes(copy.source)));
    CompoundFileReader reader(source);
    MemoryDevice output;
    CompoundFileWriter(output).write(reader.root(), reader);
    copy.output = output.bytes();

    // Our strict reading of the output sees what our reading of the source saw.
    CompoundFileReader check(output, Validation::Strict);
    test::expectSameTree(reader.root(), check.root());
    test::expectSameBytes(reader.root(), reader, check.root(), check);
    return copy;
}

TEST(CompoundFileWriterOutput, GeneratedDocumentsCopyIdenticallyMinimalAndToTheSameBytes) {
    if (!test::sharedTool("mkcfb") || !test::sharedTool("cfbcmp"))
        GTEST_SKIP() << "the shared checkers are not on this machine, or " << test::noLinuxCheckers;
    // Every variant gets the same seed and content options, so only the version, sector layout and
    // kinds of dead space change.
    const std::string common = "--seed 4242 --streams 120 --storages 12 --depth 5 --clsids --state-bits --times "
                               "--big-streams 2:70000 --dead-fraction 0.6";
    const char* variants[][2] = {
        {"v3-interleaved", "--version 3 --layout interleaved"},
        {"v3-sequential-free", "--version 3 --layout sequential --dead-kinds free"},
        {"v3-slots-mini", "--version 3 --dead-kinds slots,mini,orphans"},
        {"v4-interleaved", "--version 4 --layout interleaved"},
        {"v4-sequential", "--version 4 --layout sequential --dead-kinds orphans,slots"},
    };
    test::TempDir dir;
    std::vector<std::uint8_t> first;
    for (const auto& [name, options] : variants) {
        SCOPED_TRACE(name);
        const GeneratedCopy copy = copyGenerated(dir, name, common + " " + options);
        const auto outFile = dir / (std::string(name) + ".out");
        test::writeFile(outFile, copy.output);

        std::string verdict;
        // cfbcmp must exit with status 0 when comparing source and copy, times included.
        EXPECT_EQ(test::runCommand("/usr/bin/python3 " + test::quoted(*test::sharedTool("cfbcmp")) + " --times " +
                                       test::quoted(copy.source) + " " + test::quoted(outFile) + " 2>&1",
                                   verdict),
                  0)
            << verdict;
        // The minimum size reported for both the source and the copy must equal the copy's actual
        // size.
        EXPECT_EQ(test::cfbminSizes(copy.source).first, copy.output.size());
        EXPECT_EQ(test::cfbminSizes(outFile).first, copy.output.size());
        // The first variant's output is the reference, and every later variant must yield those
        // exact bytes because only the source's layout differed.
        if (first.empty())
            first = copy.output;
        else
            EXPECT_TRUE(copy.output == first) << "same content, different bytes";
    }
}

} // namespace
} // namespace kelvamor::cfb
