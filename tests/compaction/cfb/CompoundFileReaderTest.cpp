// The reader on a small hand-laid file: what it reads, how it batches its reads, which damage it
// refuses with which result, and which harmless deviations it lets through.
#include "compaction/cfb/CompoundFileReader.h"
#include "compaction/cfb/CfbError.h"
#include "compaction/cfb/SampleFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace kelvamor::cfb {
namespace {

using test::SampleFile;
namespace eo = entry_offset;
namespace ho = header_offset;

// A memory device that counts the reads it serves.
class CountingDevice : public MemoryDevice {
public:
    using MemoryDevice::MemoryDevice;
    // Each call is counted before the memory device serves it, so a test can tell how many device
    // reads a stream read costs. The reader's own reads of the header, FAT and directory count as
    // well, which is why the tests zero the counter after opening.
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> data) override {
        ++reads;
        return MemoryDevice::readAt(offset, data);
    }
    int reads = 0;
};

// Searches only the node's direct children, by exact name, and throws when none matches, so a
// missing entry fails the test with an exception. The reference points into node.children and is
// valid only while that tree lives.
const TreeNode& child(const TreeNode& node, const std::u16string& name) {
    for (const TreeNode& c : node.children)
        if (c.name == name)
            return c;
    throw std::runtime_error("no such child");
}

// Reads the whole stream through one buffer of piece bytes and appends only the n bytes each read
// returns. piece sets the size of every request: 1 reads byte by byte, while 1 << 20 asks for the
// whole stream at once.
std::vector<std::uint8_t> readAll(CompoundFileReader& reader, const TreeNode& node, std::size_t piece) {
    std::vector<std::uint8_t> out, buffer(piece);
    auto stream = reader.openStream(node);
    // The loop ends at the first read that returns 0, so short reads before the end simply take
    // another turn.
    for (std::size_t n; (n = stream->read(buffer)) > 0;)
        out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
    return out;
}

// ---------------------------------------------------------------- reading a sound file

class SampleRead : public ::testing::TestWithParam<std::tuple<int, Validation, std::size_t>> {};

// For every combination of version, validation mode and piece size, the tree, the attributes and
// both streams must come out exactly as the sample file lays them down.
TEST_P(SampleRead, TreeAttributesAndBytesComeOutAsLaidDown) {
    const auto [version, validation, piece] = GetParam();
    MemoryDevice device(SampleFile(version).bytes);
    CompoundFileReader reader(device, validation);
    EXPECT_EQ(reader.header().majorVersion, version);

    const TreeNode& root = reader.root();
    EXPECT_EQ(root.type, ObjectType::Root);
    // sourceEntry links the node to its directory entry, and openStream checks that link.
    EXPECT_EQ(root.sourceEntry, SampleFile::Root);
    EXPECT_EQ(root.clsid[0], 0x42);
    ASSERT_EQ(root.children.size(), 2u);
    // The children are checked by index, so their order is tested and not just their presence.
    EXPECT_EQ(root.children[0].name, u"Big"); // tree order
    EXPECT_EQ(root.children[1].name, u"Storage");

    const TreeNode& big = child(root, u"Big");
    EXPECT_EQ(big.type, ObjectType::Stream);
    EXPECT_EQ(big.size, SampleFile::BigSize);
    EXPECT_EQ(readAll(reader, big, piece), SampleFile::bigContent());

    const TreeNode& storage = child(root, u"Storage");
    EXPECT_EQ(storage.type, ObjectType::Storage);
    EXPECT_EQ(storage.stateBits, 7u);
    EXPECT_EQ(storage.creationTime, 0x01D0000000000001ull);
    EXPECT_EQ(storage.modifiedTime, 0x01D0000000000002ull);
    const TreeNode& small = child(storage, u"Small");
    EXPECT_EQ(small.size, SampleFile::SmallSize);
    EXPECT_EQ(small.sourceEntry, SampleFile::Small);
    EXPECT_EQ(readAll(reader, small, piece), SampleFile::smallContent());
}

// Combine gives 2 versions × 2 modes × 4 piece sizes, which makes 16 instantiations.
INSTANTIATE_TEST_SUITE_P(
    VersionsModesPieces, SampleRead,
    ::testing::Combine(::testing::Values(3, 4), ::testing::Values(Validation::Permissive, Validation::Strict),
                       ::testing::Values(std::size_t{1}, std::size_t{63}, std::size_t{700}, std::size_t{1} << 20)));

TEST(StreamReading, ContiguousSectorsAreOneDeviceReadCappedAtTheCallersBuffer) {
    CountingDevice device(SampleFile(3).bytes);
    CompoundFileReader reader(device);
    const TreeNode& big = child(reader.root(), u"Big");

    // Zeroed here so that only the stream reads below are counted.
    device.reads = 0;
    EXPECT_EQ(readAll(reader, big, 1 << 20).size(), SampleFile::BigSize);
    // A 1 MiB buffer holds all of Big, and its sectors are consecutive, so a single device read
    // serves the whole stream.
    EXPECT_EQ(device.reads, 1); // ten consecutive sectors

    device.reads = 0;
    EXPECT_EQ(readAll(reader, big, 2048).size(), SampleFile::BigSize);
    EXPECT_EQ(device.reads, 3); // 2048 + 2048 + 904

    device.reads = 0;
    EXPECT_EQ(readAll(reader, child(child(reader.root(), u"Storage"), u"Small"), 4096).size(), SampleFile::SmallSize);
    // Small lives in the mini stream, and its two mini sectors sit side by side, so one read
    // covers both.
    EXPECT_EQ(device.reads, 1); // two neighbouring mini sectors
}

// Big's chain becomes 4..8, 14, 10..13. Each contiguous run costs one device read, which makes
// three.
TEST(StreamReading, FragmentedChainIsOneReadPerRun) {
    // Big's ten sectors as two runs: 4..8 then 10..13 after a detour through the free sector 14.
    SampleFile file(3);
    // Appends one zeroed sector so that index 14 exists, one past the 14 sectors of the sample.
    file.bytes.resize(file.bytes.size() + file.sectorSize);
    const auto big = SampleFile::bigContent();
    // Move the bytes of sector 9 to the new sector 14 and link 8 -> 14 -> 10.
    std::copy_n(file.bytes.begin() + static_cast<std::ptrdiff_t>(file.sectorOffset(9)), file.sectorSize,
                file.bytes.begin() + static_cast<std::ptrdiff_t>(file.sectorOffset(14)));
    file.put32(file.fatEntry(8), 14);
    file.put32(file.fatEntry(14), 10);
    // With 9 marked free, the chain no longer passes through it. The reader opens in Strict mode,
    // so the rearranged FAT must pass full validation.
    file.put32(file.fatEntry(9), FreeSector);
    CountingDevice device(file.bytes);
    CompoundFileReader reader(device, Validation::Strict);
    device.reads = 0;
    EXPECT_EQ(readAll(reader, child(reader.root(), u"Big"), 1 << 20), big);
    EXPECT_EQ(device.reads, 3);
}

// openStream must refuse a node whose sourceEntry names no entry of this file, and it must refuse
// a storage, which has no bytes to stream.
TEST(StreamReading, OpenStreamRefusesNodesThatAreNotItsStreams) {
    MemoryDevice device(SampleFile(3).bytes);
    CompoundFileReader reader(device);
    // A copy of Big with only sourceEntry changed, so the refusal rests on that index alone.
    TreeNode foreign = child(reader.root(), u"Big");
    foreign.sourceEntry = 999;
    EXPECT_THROW(reader.openStream(foreign), CfbError);
    EXPECT_THROW(reader.openStream(child(reader.root(), u"Storage")), CfbError);
}

// ---------------------------------------------------------------- the header

struct HeaderCase {
    const char* what;
    std::size_t offset;
    // Selects which of put8, put16 or put32 writes the value.
    int width; // bytes: 1, 2 or 4
    std::uint32_t value;
    Validation validation;
    // The result code that the CfbError must carry.
    HResult code;
    const char* message; // the whole message: numbers in their own notation, nothing cut off
};

// Each case damages one field of a fresh version 3 sample, and constructing the reader must throw
// CfbError with the case's code and exact message. Permissive cases are damage refused even in
// Permissive mode; Strict cases are checks that the cases run only under Strict.
TEST(HeaderDamage, EachFieldIsCheckedWithItsOwnMessage) {
    const HeaderCase cases[] = {
        {"signature", ho::Signature, 1, 0xD1, Validation::Permissive, result::InvalidHeader,
         "Invalid header (signature missing)"},
        {"byte order", ho::ByteOrder, 2, 0xFEFF, Validation::Permissive, result::InvalidHeader,
         "Invalid header (byte order mark 0xFEFF, not 0xFFFE)"},
        {"major version 2", ho::MajorVersion, 2, 2, Validation::Permissive, result::InvalidHeader,
         "Invalid header (major version 2)"},
        {"version 3 with 4096-byte sectors", ho::SectorShift, 2, 12, Validation::Permissive, result::InvalidHeader,
         "Invalid header (sector shift 12 in version 3)"},
        {"mini sector shift", ho::MiniSectorShift, 2, 7, Validation::Permissive, result::InvalidHeader,
         "Invalid header (mini sector shift 7)"},
        {"mini stream cutoff", ho::MiniStreamCutoff, 4, 8192, Validation::Permissive, result::InvalidHeader,
         "Invalid header (mini stream cutoff 8192)"},
        {"FAT sector count past the file", ho::FatSectorCount, 4, 1000, Validation::Permissive, result::DocfileCorrupt,
         "Malformed DIFAT (1000 FAT sectors in a file of 14 sectors)"},
        {"FAT sector past the end", ho::Difat, 4, 500, Validation::Permissive, result::DocfileCorrupt,
         "Malformed FAT (FAT sector 0 of 1 is 500, the file holds 14 sectors)"},
        {"FAT sector is a marker", ho::Difat, 4, FreeSector, Validation::Permissive, result::DocfileCorrupt,
         "Malformed FAT (FAT sector 0 of 1 is 0xFFFFFFFF (free), the file holds 14 sectors)"},
        {"no directory", ho::FirstDirectorySector, 4, EndOfChain, Validation::Permissive, result::DocfileCorrupt,
         "Malformed FAT (chain of the directory ends after 0 of 1 sectors)"},
        {"directory past the end", ho::FirstDirectorySector, 4, 77, Validation::Permissive, result::DocfileCorrupt,
         "Malformed FAT (chain of the directory reaches sector 77, past the 14 sectors the FAT describes)"},
        {"minor version", ho::MinorVersion, 2, 0x3B, Validation::Strict, result::InvalidHeader,
         "Invalid header (minor version 0x003B, not 0x003E)"},
        {"reserved bytes", ho::Reserved + 2, 1, 1, Validation::Strict, result::InvalidHeader,
         "Invalid header (reserved bytes at offset 34 are not zero)"},
        {"transaction signature", ho::TransactionSignature, 4, 3, Validation::Strict, result::InvalidHeader,
         "Invalid header (transaction signature 3)"},
        {"version 3 directory sector count", ho::DirectorySectorCount, 4, 1, Validation::Strict, result::DocfileCorrupt,
         "Malformed directory (version 3 header counts 1 directory sectors, not 0)"},
        {"DIFAT slot past the count", ho::Difat + 4, 4, 5, Validation::Strict, result::DocfileCorrupt,
         "Malformed DIFAT (header slot 1 beyond the 1 FAT sectors holds 5)"},
        {"DIFAT sector count", ho::DifatSectorCount, 4, 1, Validation::Strict, result::DocfileCorrupt,
         "Malformed DIFAT (header counts 1 DIFAT sectors, 0 needed for 1 FAT sectors)"},
        {"mini FAT sector count", ho::MiniFatSectorCount, 4, 2, Validation::Strict, result::DocfileCorrupt,
         "Malformed FAT (chain of the MiniFAT ends after 1 of 2 sectors)"},
    };
    // A new sample for every case keeps earlier damage from reaching later cases.
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        SampleFile file(3);
        // For widths 1 and 2 the value is narrowed to the field's width before writing.
        if (c.width == 1)
            file.put8(c.offset, static_cast<std::uint8_t>(c.value));
        else if (c.width == 2)
            file.put16(c.offset, static_cast<std::uint16_t>(c.value));
        else
            file.put32(c.offset, c.value);
        MemoryDevice device(file.bytes);
        try {
            CompoundFileReader reader(device, c.validation);
            // Reaching this line means the damaged file was accepted. ADD_FAILURE records that and
            // lets the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const CfbError& e) {
            EXPECT_EQ(e.code(), c.code) << e.what();
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// Every size here is shorter than the 512-byte header, from empty up to one byte short, and each
// must fail as InvalidHeader.
TEST(HeaderDamage, ShortFilesFailAsHeaders) {
    for (const std::size_t size : {0, 7, 8, 100, 511}) {
        SCOPED_TRACE(size);
        auto bytes = SampleFile(3).bytes;
        bytes.resize(size);
        MemoryDevice device(bytes);
        try {
            CompoundFileReader reader(device);
            ADD_FAILURE() << "accepted";
        } catch (const CfbError& e) {
            EXPECT_EQ(e.code(), result::InvalidHeader);
            // Below 8 bytes only the code is checked. From 8 up, the message must state how much
            // was read; for example, size 100 must contain "100 of the header's 512 bytes".
            if (size >= 8) {
                EXPECT_NE(std::string(e.what()).find(std::to_string(size) + " of the header's 512 bytes"),
                          std::string::npos)
                    << e.what();
            }
        }
    }
}

} // namespace
} // namespace kelvamor::cfb
