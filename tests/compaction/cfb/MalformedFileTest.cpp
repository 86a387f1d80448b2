// Damaged files, one per kind of damage, made from the sample by changing named fields: each one
// is refused with its result code and a message naming the structure and the numbers, quickly.
// And the harmless deviations real files carry: read in permissive mode, refused in strict mode.
#include "compaction/cfb/CfbError.h"
#include "compaction/cfb/CompoundFileReader.h"
#include "compaction/cfb/DirectoryEntry.h"
#include "compaction/cfb/DirectoryTree.h"
#include "compaction/cfb/Header.h"
#include "compaction/cfb/LittleEndian.h"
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

// apply edits the sample in place; the error must carry code and contain message as a substring.
// Most damage is DocfileCorrupt, the default.
struct Damage {
    const char* what;
    std::function<void(SampleFile&)> apply;
    const char* message; // part of the expected text
    HResult code = result::DocfileCorrupt;
};

// Reads every stream to its end, as a copy does.
void readEverything(CompoundFileReader& reader, const TreeNode& node) {
    // Unlike the fixture test's version, this checks no totals; it only drives every chain through
    // reading so faults found during reads throw too.
    std::vector<std::uint8_t> buffer(4096);
    if (node.type == ObjectType::Stream) {
        auto stream = reader.openStream(node);
        while (stream->read(buffer) > 0) {
        }
    }
    for (const TreeNode& child : node.children)
        readEverything(reader, child);
}

// Acceptance after a full read is a failure. On refusal, the code must match and message must
// appear in the text. The whole attempt, refused or not, must take under a second.
void expectRefused(const std::vector<std::uint8_t>& bytes, Validation validation, HResult code,
                   const std::string& message) {
    MemoryDevice device(bytes);
    const auto start = std::chrono::steady_clock::now();
    try {
        CompoundFileReader reader(device, validation);
        readEverything(reader, reader.root());
        ADD_FAILURE() << "accepted";
    } catch (const CfbError& e) {
        EXPECT_EQ(e.code(), code) << e.what();
        EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(MalformedFile, EachKindOfDamageIsRefusedWithItsReason) {
    using F = SampleFile;
    // Each message quotes the numbers of the version-3 sample, such as its 14 sectors and 4
    // directory entries, so the text pins down which structure the reader blamed and where.
    const Damage damages[] = {
        // FAT chains
        {"sector id past the end of the file", [](F& f) { f.put32(f.fatEntry(6), 999); },
         "Malformed FAT (chain of stream entry 1 reaches sector 999, past the 14 sectors"},
        {"chain meets a free marker", [](F& f) { f.put32(f.fatEntry(6), FreeSector); },
         "chain of stream entry 1 meets 0xFFFFFFFF (free) after 3 sectors"},
        {"chain loops", [](F& f) { f.put32(f.fatEntry(8), 5); },
         "Malformed FAT (sector 5 reached twice, again by stream entry 1)"},
        {"chain shorter than the stream", [](F& f) { f.put32(f.fatEntry(8), EndOfChain); },
         "chain of stream entry 1 ends after 5 of 10 sectors"},
        {"stream runs through the FAT sector", [](F& f) { f.put32(f.entry(F::Big, eo::StartSector), F::FatSector); },
         "sector 0 reached twice, again by stream entry 1"},
        {"FAT sector listed twice",
         [](F& f) {
             // Two FAT sectors are declared, and the second DIFAT slot (4 bytes after the first)
             // repeats the FAT sector, so sector 0 is claimed twice by the FAT.
             f.put32(ho::FatSectorCount, 2);
             f.put32(ho::Difat + 4, F::FatSector);
         },
         "sector 0 reached twice, again by the FAT"},
        {"directory chain loops", [](F& f) { f.put32(f.fatEntry(F::DirectorySector), F::DirectorySector); },
         "sector 1 reached twice, again by the directory"},
        {"mini stream shares a sector with a stream",
         [](F& f) { f.put32(f.entry(F::Root, eo::StartSector), F::BigStart); },
         "Malformed FAT (sector 4 reached twice, again by the mini stream)"},
        {"last sector cut short by the end of the file", [](F& f) { f.bytes.resize(f.sectorOffset(13) + 300); },
         "stream entry 1 needs sector 13, which the end of the file cuts short"},
        // sizes
        {"stream larger than the file", [](F& f) { f.put32(f.entry(F::Big, eo::StreamSize), 0xFFFFFF00u); },
         "stream entry 1 of 4294967040 bytes cannot fit in a file of 14 sectors"},
        {"mini stream larger than the file", [](F& f) { f.put32(f.entry(F::Root, eo::StreamSize), 0x7FFFFFFFu); },
         "Malformed mini stream (2147483647 bytes cannot fit"},
        {"small stream larger than the mini stream", [](F& f) { f.put32(f.entry(F::Small, eo::StreamSize), 4000); },
         "stream entry 3 of 4000 bytes cannot fit in a mini stream of 128 bytes"},
        {"mini stream chain shorter than its size", [](F& f) { f.put32(f.entry(F::Root, eo::StreamSize), 1024); },
         "chain of the mini stream ends after 1 of 2 sectors"},
        // mini FAT chains
        {"mini chain loops",
         [](F& f) {
             // The small stream now starts at mini sector 1, whose mini FAT entry points back to
             // 1, closing a one-sector loop.
             f.put32(f.entry(F::Small, eo::StartSector), 1);
             f.put32(f.miniFatEntry(1), 1);
         },
         "Malformed MiniFAT (sector 1 reached twice, again by stream entry 3)"},
        {"mini sector past the mini stream", [](F& f) { f.put32(f.miniFatEntry(0), 50); },
         "Malformed MiniFAT (chain of stream entry 3 reaches sector 50, past the 2 sectors"},
        {"mini chain shorter than the stream", [](F& f) { f.put32(f.miniFatEntry(0), EndOfChain); },
         "chain of stream entry 3 ends after 1 of 2 sectors"},
        {"mini FAT chain runs into the FAT sector",
         [](F& f) {
             // The mini FAT is declared as 2 sectors, so its chain is followed one step further,
             // into the FAT sector.
             f.put32(ho::MiniFatSectorCount, 2);
             f.put32(f.fatEntry(F::MiniFatSector), F::FatSector);
         },
         "sector 0 reached twice, again by the MiniFAT"},
        // the directory tree
        {"tree cycle back to the parent storage",
         [](F& f) { f.put32(f.entry(F::Small, eo::RightSibling), F::Storage); },
         "Malformed directory (entry 2 reached twice, again from entry 3)"},
        {"entry reachable twice", [](F& f) { f.put32(f.entry(F::Small, eo::LeftSibling), F::Big); },
         "entry 1 reached twice, again from entry 3"},
        {"sibling links to itself", [](F& f) { f.put32(f.entry(F::Big, eo::LeftSibling), F::Big); },
         "entry 1 reached twice, again from entry 1"},
        {"root reached from the tree", [](F& f) { f.put32(f.entry(F::Small, eo::LeftSibling), F::Root); },
         "entry 0 reached twice"},
        {"child of a stream", [](F& f) { f.put32(f.entry(F::Big, eo::Child), F::Small); },
         "stream entry 1 has a child link to entry 3"},
        {"link past the directory", [](F& f) { f.put32(f.entry(F::Big, eo::RightSibling), 100); },
         "entry 1 links to entry 100, past the 4 entries"},
        {"unused entry in the tree", [](F& f) { f.put8(f.entry(F::Small, eo::ObjectType), 0); },
         "entry 3 in the tree of entry 2 has type 0"},
        {"unknown entry type", [](F& f) { f.put8(f.entry(F::Small, eo::ObjectType), 3); }, "has type 3"},
        {"entry 0 is not the root", [](F& f) { f.put8(f.entry(F::Root, eo::ObjectType), 1); },
         "entry 0 has type 1, not the root's 5"},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        // A fresh sample for each damage, so the edits never add up.
        SampleFile file(3);
        damage.apply(file);
        expectRefused(file.bytes, Validation::Permissive, damage.code, damage.message);
    }
}

// A version-3 file whose FAT needs the DIFAT: fatSectors FAT sectors, listed by the header's 109
// slots and then by DIFAT sectors 0, 1, ...; the directory (a lone root) follows the FAT sectors.
struct DifatFile {
    // Layout: DIFAT sectors come first from id 0, then the FAT sectors, then the directory. 127
    // slots fit in a DIFAT sector because its last 4 bytes link to the next one. Example with 237
    // FAT sectors: (237 - 109 + 126) / 127 = 2 DIFAT sectors, FAT sectors 2..238, directory at
    // 239, and 241 * 512 bytes: the header plus sectors 0..239.
    explicit DifatFile(std::uint32_t fatSectors) : fatCount(fatSectors) {
        const std::uint32_t perDifat = 127;
        difatCount = fatCount > 109 ? (fatCount - 109 + perDifat - 1) / perDifat : 0;
        directory = difatCount + fatCount;
        bytes.assign(std::size_t{directory + 2} * 512, 0);
        Header h;
        h.fatSectorCount = fatCount;
        h.firstDirectorySector = directory;
        h.difatSectorCount = difatCount;
        // The DIFAT chain starts at sector 0 when there is one, and is EndOfChain otherwise.
        h.firstDifatSector = difatCount ? 0 : EndOfChain;
        h.difat.fill(FreeSector);
        std::vector<SectorId> fat;
        for (std::uint32_t i = 0; i < fatCount; ++i)
            fat.push_back(difatCount + i);
        for (std::uint32_t i = 0; i < 109 && i < fatCount; ++i)
            h.difat[i] = fat[i];
        h.encode(std::span<std::uint8_t, HeaderSize>(bytes.data(), HeaderSize));
        for (std::uint32_t d = 0; d < difatCount; ++d) {
            for (std::uint32_t i = 0; i < perDifat; ++i) {
                // Slot i of DIFAT sector d lists FAT sector number 109 + d * 127 + i. Slots past
                // the last FAT sector are free. With 237 FAT sectors, slot 0 of DIFAT sector 1 is
                // index 236, the last one, and its slots 1..126 are free.
                const std::size_t index = 109 + std::size_t{d} * perDifat + i;
                put(offset(d) + 4 * i, index < fat.size() ? fat[index] : FreeSector);
            }
            // The final 4 bytes link to the next DIFAT sector; the last one ends the chain.
            put(offset(d) + 4 * perDifat, d + 1 < difatCount ? d + 1 : EndOfChain);
        }
        // Every entry of every FAT sector is written, which is fatCount * 128 entries, far more
        // than the file's sectors. DIFAT sectors get their mark, FAT sectors theirs, the
        // one-sector directory ends its chain, and all the rest are free.
        for (std::uint32_t id = 0; id < fatCount * 128; ++id) {
            SectorId value = FreeSector;
            if (id < difatCount)
                value = DifatSectorMark;
            else if (id < directory)
                value = FatSectorMark;
            else if (id == directory)
                value = EndOfChain;
            put(fatEntry(id), value);
        }
        DirectoryEntry root;
        root.name = u"Root Entry";
        root.rawType = static_cast<std::uint8_t>(ObjectType::Root);
        root.rawColor = static_cast<std::uint8_t>(NodeColor::Black);
        // The directory sector holds four 128-byte entries: the root, then three unused ones.
        root.encode(std::span<std::uint8_t, DirectoryEntrySize>(bytes.data() + offset(directory), DirectoryEntrySize));
        for (int i = 1; i < 4; ++i)
            DirectoryEntry::encodeUnused(std::span<std::uint8_t, DirectoryEntrySize>(
                bytes.data() + offset(directory) + 128 * i, DirectoryEntrySize));
    }
    // The 512-byte header comes before sector 0, so sector n starts at (n + 1) * 512.
    static std::uint64_t offset(SectorId id) { return (std::uint64_t{id} + 1) * 512; }
    // FAT sector k holds the entries for ids 128k..128k+127 and sits at id difatCount + k.
    // Example: id 200 with 2 DIFAT sectors is found in sector 3 at byte 4 * 72 = 288.
    std::uint64_t fatEntry(SectorId id) const { return offset(difatCount + id / 128) + 4 * (id % 128); }
    void put(std::uint64_t at, std::uint32_t value) { le::store32(bytes.data() + at, value); }

    std::uint32_t fatCount, difatCount, directory;
    std::vector<std::uint8_t> bytes;
};

TEST(DifatFile, ChainOfDifatSectorsIsFollowedAndChecked) {
    {
        DifatFile good(237); // 109 in the header, 127 + 1 in two DIFAT sectors
        ASSERT_EQ(good.difatCount, 2u);
        MemoryDevice device(good.bytes);
        CompoundFileReader reader(device, Validation::Strict);
        EXPECT_TRUE(reader.root().children.empty());
    }
    struct Case {
        const char* what;
        std::function<void(DifatFile&)> apply;
        Validation validation;
        const char* message;
    };
    // The cases with Validation::Strict are faults that only strict mode reports; the rest are
    // refused even in permissive mode.
    const Case cases[] = {
        {"DIFAT loops", [](DifatFile& f) { f.put(DifatFile::offset(0) + 4 * 127, 0); }, Validation::Permissive,
         "sector 0 reached twice, again by the DIFAT"},
        {"DIFAT sector past the end", [](DifatFile& f) { f.put(DifatFile::offset(0) + 4 * 127, 5000); },
         Validation::Permissive, "DIFAT sector 1 of 2 is 5000"},
        {"DIFAT chain goes on", [](DifatFile& f) { f.put(DifatFile::offset(1) + 4 * 127, 7); }, Validation::Permissive,
         "chain goes on past its 2 sectors to 7"},
        {"DIFAT sector is a FAT sector too", [](DifatFile& f) { f.put(DifatFile::offset(1), 0); },
         Validation::Permissive, "sector 0 reached twice, again by the FAT"},
        {"last FAT sector cut short", [](DifatFile& f) { f.bytes.resize(DifatFile::offset(238) + 100); },
         Validation::Permissive, "Malformed FAT (sector 238 is cut short by the end of the file)"},
        {"DIFAT ends with a free marker", [](DifatFile& f) { f.put(DifatFile::offset(1) + 4 * 127, FreeSector); },
         Validation::Strict, "chain goes on past its 2 sectors to 0xFFFFFFFF (free)"},
        {"DIFAT sector not marked in the FAT", [](DifatFile& f) { f.put(f.fatEntry(1), FreeSector); },
         Validation::Strict, "DIFAT sector 1 is marked 0xFFFFFFFF (free)"},
        {"FAT sector not marked in the FAT", [](DifatFile& f) { f.put(f.fatEntry(200), FreeSector); },
         Validation::Strict, "FAT sector 200 is marked 0xFFFFFFFF (free)"},
        {"DIFAT count off", [](DifatFile& f) { f.put(ho::DifatSectorCount, 3); }, Validation::Strict,
         "header counts 3 DIFAT sectors, 2 needed for 237 FAT sectors"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DifatFile file(237);
        c.apply(file);
        expectRefused(file.bytes, c.validation, result::DocfileCorrupt, c.message);
        // A strict-only fault must still be read without error in permissive mode.
        if (c.validation == Validation::Strict) {
            MemoryDevice device(file.bytes);
            EXPECT_NO_THROW(CompoundFileReader(device, Validation::Permissive));
        }
    }
}

// A version-4 file whose root holds a chain of `depth` storages, each inside the one before.
std::vector<std::uint8_t> nestedStorages(std::uint32_t depth) {
    // 4096 / 128 = 32 entries fit per sector. The buffer holds the 4096-byte header, FAT sector 0
    // and the directory sectors. Example with depth 256: 257 entries need 9 directory sectors, so
    // the buffer is 11 * 4096 bytes.
    const std::uint32_t entries = depth + 1, perSector = 4096 / DirectoryEntrySize;
    const std::uint32_t directorySectors = (entries + perSector - 1) / perSector;
    std::vector<std::uint8_t> bytes(std::size_t{directorySectors + 2} * 4096, 0);
    Header h;
    h.majorVersion = 4;
    h.sectorShift = Version4SectorShift;
    h.fatSectorCount = 1;
    h.directorySectorCount = directorySectors;
    h.firstDirectorySector = 1;
    h.difat.fill(FreeSector);
    h.difat[0] = 0;
    h.encode(std::span<std::uint8_t, HeaderSize>(bytes.data(), HeaderSize));
    // A 4096-byte FAT holds 1024 entries: sector 0 is the FAT itself, the directory chains 1 → 2 →
    // … up to directorySectors, and that last sector ends the chain.
    for (SectorId id = 0; id < 1024; ++id) {
        SectorId value = id == 0 ? FatSectorMark : FreeSector;
        if (id >= 1 && id <= directorySectors)
            value = id == directorySectors ? EndOfChain : id + 1;
        // FAT sector 0 starts right after the 4096-byte header, and directory sector 1 starts at
        // 8192.
        le::store32(bytes.data() + 4096 + 4 * id, value);
    }
    for (EntryId id = 0; id < directorySectors * perSector; ++id) {
        auto slot = std::span<std::uint8_t, DirectoryEntrySize>(bytes.data() + 8192 + 128 * std::size_t{id}, 128);
        // Slots past the last entry in the final directory sector are written as blank unused
        // entries, which strict mode requires.
        if (id >= entries) {
            DirectoryEntry::encodeUnused(slot);
            continue;
        }
        DirectoryEntry e;
        e.name = id == 0 ? u"Root Entry" : u"S";
        e.rawType = static_cast<std::uint8_t>(id == 0 ? ObjectType::Root : ObjectType::Storage);
        e.rawColor = static_cast<std::uint8_t>(NodeColor::Black);
        // Each entry's only child is the next entry, so entry k sits at depth k. The last one has
        // no child.
        e.child = id + 1 < entries ? id + 1 : NoStream;
        // The root's EndOfChain start means there is no mini stream.
        e.startSector = id == 0 ? EndOfChain : 0;
        e.encode(slot);
    }
    return bytes;
}

TEST(MalformedFile, StoragesNestedPastTheLimitAreRefused) {
    {
        // Depth is counted by following the first child down from the root. Exactly MaxDepth
        // levels must be read in strict mode, and one more must be refused; the message expects
        // the limit of 256 levels.
        MemoryDevice device(nestedStorages(DirectoryTree::MaxDepth));
        CompoundFileReader reader(device, Validation::Strict);
        std::uint32_t depth = 0;
        for (const TreeNode* node = &reader.root(); !node->children.empty(); node = &node->children[0])
            ++depth;
        EXPECT_EQ(depth, DirectoryTree::MaxDepth);
    }
    expectRefused(nestedStorages(DirectoryTree::MaxDepth + 1), Validation::Permissive, result::DocfileCorrupt,
                  "storages nested deeper than 256 levels");
}

// ---------------------------------------------------------------- harmless deviations

TEST(Leniency, PermissiveReadsWhatRealFilesGetWrongStrictRefusesIt) {
    using F = SampleFile;
    struct Case {
        const char* what;
        int version;
        std::function<void(F&)> apply;
        const char* strictMessage;
        HResult code = result::DocfileCorrupt;
    };
    // Each case must read completely in permissive mode and be refused in strict mode. The header
    // cases expect InvalidHeader instead of the default code.
    const Case cases[] = {
        {"junk in the high half of a version-3 size (poi_Bug50955.doc)", 3,
         [](F& f) { f.put32(f.entry(F::Big, eo::StreamSize + 4), 1); }, "version 3 stream size 0x0000000100001388"},
        {"tree colours that break the red-black rules (most Word and PowerPoint files)", 3,
         [](F& f) { f.put8(f.entry(F::Storage, eo::Color), 1); }, "unequal black heights"},
        {"red root of a sibling tree", 3, [](F& f) { f.put8(f.entry(F::Small, eo::Color), 0); }, "has a red root"},
        {"junk in an unused entry", 4, [](F& f) { f.put16(f.entry(9, eo::Name), 'x'); }, "unused entry 9 is not blank"},
        {"orphaned entry", 4, [](F& f) { f.put8(f.entry(9, eo::ObjectType), 2); },
         "entry 9 of type 2 is not reachable"},
        {"minor version 0x3B (most older Office files)", 3, [](F& f) { f.put16(ho::MinorVersion, 0x3B); },
         "minor version 0x003B, not 0x003E", result::InvalidHeader},
        {"transaction signature (the AAF files)", 3, [](F& f) { f.put32(ho::TransactionSignature, 1); },
         "transaction signature 1", result::InvalidHeader},
        {"root name length 2 (deb-r-cran-gdata_iris.xls)", 3,
         [](F& f) { f.put16(f.entry(F::Root, eo::NameLength), 2); }, "entry 0 stores name length 2"},
        {"FAT sector not marked as such (poi_1900DateWindowing.xls, poi_pictures.ppt)", 3,
         [](F& f) { f.put32(f.fatEntry(0), FreeSector); }, "FAT sector 0 is marked 0xFFFFFFFF (free)"},
        {"whole sectors after the last FAT-described one (mpxj_DurationTest8.mpp)", 3,
         [](F& f) { f.bytes.resize(f.bytes.size() + 120 * 512, 0); }, "it describes 128 of the file's 134 sectors"},
        {"chain longer than the stream", 3, [](F& f) { f.put32(f.entry(F::Small, eo::StreamSize), 60); },
         "chain of stream entry 3 goes on past its 1 sectors to 1"},
        {"orphaned chain", 3,
         [](F& f) {
             // An extra sector 14 is appended and marked as end of chain, but no entry or chain
             // links to it.
             f.bytes.resize(f.bytes.size() + 512);
             f.put32(f.fatEntry(14), EndOfChain);
         },
         "sector 14 is marked 0xFFFFFFFE (end of chain) but no structure reaches it"},
        {"duplicate sibling names", 3, [](F& f) { f.setName(F::Storage, u"bIG"); }, "out of order or a duplicate"},
        {"orphaned mini chain", 3,
         [](F& f) {
             // The mini stream grows to 4 mini sectors so that mini sector 3 exists; its mini FAT
             // entry ends a chain that no stream starts.
             f.put32(f.entry(F::Root, eo::StreamSize), 4 * MiniSectorSize);
             f.put32(f.miniFatEntry(3), EndOfChain);
         },
         "mini sector 3 is marked 0xFFFFFFFE (end of chain) but no stream reaches it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        F file(c.version);
        c.apply(file);
        {
            MemoryDevice device(file.bytes);
            CompoundFileReader reader(device, Validation::Permissive);
            readEverything(reader, reader.root());
        }
        // A fresh reader in strict mode must refuse the same bytes with the case's code and
        // message.
        expectRefused(file.bytes, Validation::Strict, c.code, c.strictMessage);
    }
}

// The version-3 stream size keeps only its low 32 bits even when the high half is all ones. In
// version 4 a high half of 1 makes the size over 4 GiB, which cannot fit in the sample's six
// 4096-byte sectors.
TEST(Leniency, SizeHighHalfIsIgnoredInVersion3AndUsedInVersion4) {
    SampleFile v3(3);
    v3.put32(v3.entry(SampleFile::Big, eo::StreamSize + 4), 0xFFFFFFFFu);
    MemoryDevice device3(v3.bytes);
    CompoundFileReader reader3(device3);
    EXPECT_EQ(reader3.root().children[0].size, SampleFile::BigSize);

    SampleFile v4(4);
    v4.put32(v4.entry(SampleFile::Big, eo::StreamSize + 4), 1);
    expectRefused(v4.bytes, Validation::Permissive, result::DocfileCorrupt, "cannot fit in a file of 6 sectors");
}

TEST(MalformedFile, HugeMiniStreamSizeIsRefusedBeforeAnythingIsSizedByIt) {
    SampleFile file(4);
    // The 64-bit root size must be refused by comparing it with the file before any buffer is
    // sized by it; the message prints the full value in decimal.
    file.put64(file.entry(SampleFile::Root, eo::StreamSize), 0xFFFFFFFFFFFFFF00ull);
    expectRefused(file.bytes, Validation::Permissive, result::DocfileCorrupt,
                  "Malformed mini stream (18446744073709551360 bytes cannot fit in a file of 6 sectors)");
}

TEST(Leniency, FileEndingInsideTheLastSectorReadsWhenTheStreamFits) {
    SampleFile file(3);
    // The stream's tenth sector, 13, keeps exactly the bytes the stream uses. A cut of only 300
    // bytes, in the damage table, falls short of those bytes and is refused.
    const std::uint32_t lastNeeds = SampleFile::BigSize - 9 * 512; // 392 bytes of sector 13
    file.bytes.resize(file.sectorOffset(13) + lastNeeds);
    MemoryDevice device(file.bytes);
    CompoundFileReader reader(device);
    std::vector<std::uint8_t> out(8192);
    auto stream = reader.openStream(reader.root().children[0]);
    // The 8192-byte buffer is larger than the stream, so one read returns all of it.
    EXPECT_EQ(stream->read(out), SampleFile::BigSize);
}

} // namespace
} // namespace kelvamor::cfb
