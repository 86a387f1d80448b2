/*
 * Builds compound-file fixtures in memory with the project's own writer. Each fixture is a fixed
 * tree of a root, one storage and three streams, and each stream's bytes come from the seed and
 * the stream's entry id. An in-memory stream source hands those bytes to the writer. The public
 * variants then edit the written bytes: they either append sectors the last FAT sector already
 * lists, or move the regular streams' sectors in shuffled runs while rewriting FAT links and
 * directory start sectors. Small helpers read, write, hash and list files for the suites.
 */
#include "FixtureDocument.h"

#include "compaction/cfb/ByteDevice.h"
#include "compaction/cfb/CompoundFileWriter.h"
#include "compaction/cfb/LittleEndian.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>
#include <random>
#include <stdexcept>

namespace kelvamor::test {

namespace {

// Reads one stream's bytes in order from a vector it only refers to, so the vector must outlive
// the reader. Each read copies as many bytes as fit and returns 0 once the end is reached.
class BytesReader : public cfb::StreamReader {
public:
    explicit BytesReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    std::size_t read(std::span<std::uint8_t> data) override {
        // at_ never passes bytes_.size(), so the subtraction cannot wrap. For example, 400 bytes
        // read through 512-byte buffers give 400, then 0.
        const std::size_t n = std::min(data.size(), bytes_.size() - at_);
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), n, data.begin());
        at_ += n;
        return n;
    }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t at_ = 0;
};

// Holds every stream's content keyed by the entry id that a tree node names as its source. For an
// id that was never registered, map::at throws std::out_of_range.
class MapSource : public cfb::StreamSource {
public:
    std::map<cfb::EntryId, std::vector<std::uint8_t>> streams;
    std::unique_ptr<cfb::StreamReader> openStream(const cfb::TreeNode& stream) override {
        // The reader refers into the map's vector, which stays valid while the source lives,
        // because std::map does not move its values when others are inserted.
        return std::make_unique<BytesReader>(streams.at(stream.sourceEntry));
    }
};

// Returns a stream node of size bytes and registers matching content under id. Byte i is (i*31 +
// id*7 + seed) mod 256, so streams differ by id and by seed; for example, id 3, seed 1, byte 0
// gives 22.
cfb::TreeNode stream(const std::u16string& name, cfb::EntryId id, std::size_t size, unsigned seed, MapSource& source) {
    cfb::TreeNode node;
    node.name = name;
    node.type = cfb::ObjectType::Stream;
    node.size = size;
    node.sourceEntry = id;
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 31 + id * 7 + seed) & 0xFF);
    source.streams[id] = std::move(bytes);
    return node;
}

} // namespace

namespace {

// Every input the writer gets here comes from seed and wordDocumentSize alone. The suites rely on
// this when they compare a compacted file with a fresh minimal(seed).
std::vector<std::uint8_t> minimalWith(unsigned seed, std::size_t wordDocumentSize) {
    MapSource source;
    cfb::TreeNode root;
    root.name = u"Root Entry";
    root.type = cfb::ObjectType::Root;
    root.clsid = FixtureDocument::ClassId;
    root.sourceEntry = 0;
    // The seed also shifts the root's modified time, so documents made with different seeds differ
    // in their directory as well.
    root.modifiedTime = 0x01D0000000000000ull + seed;
    cfb::TreeNode storage;
    storage.name = u"ObjectPool";
    storage.type = cfb::ObjectType::Storage;
    storage.sourceEntry = 1;
    // The seed is cast to its low 8 bits and becomes the last byte of the storage's class id.
    storage.clsid = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, static_cast<std::uint8_t>(seed)};
    storage.creationTime = 0x01D1000000000000ull;
    // The literal is split because "\x01C..." would be read as a single hex escape; C is a hex
    // digit.
    storage.children.push_back(stream(u"\x01"
                                      u"CompObj",
                                      2, 100 + seed, seed, source));
    root.children.push_back(std::move(storage));
    // Only this stream's size comes from the caller; the two others stay small, at 100 + seed and
    // 400 bytes.
    root.children.push_back(stream(u"WordDocument", 3, wordDocumentSize, seed, source));
    root.children.push_back(stream(u"\x05SummaryInformation", 4, 400, seed, source));

    cfb::MemoryDevice device;
    cfb::CompoundFileWriter(device).write(root, source);
    return device.bytes();
}

// Counts the sectors the FAT has entries for but the file lacks. Each 512-byte FAT sector holds
// 128 four-byte entries, one for every sector after the header. For example, 1 FAT sector and 60
// sectors in the file give 128 - 60 = 68.
std::size_t spareSectors(const std::vector<std::uint8_t>& bytes) {
    constexpr std::size_t sectorSize = 512;
    // This assumes the file is the header followed by whole 512-byte sectors, as the writer lays
    // it out.
    const std::size_t usedSectors = (bytes.size() - cfb::HeaderSize) / sectorSize;
    const std::uint32_t fatSectors = cfb::le::load32(bytes.data() + cfb::header_offset::FatSectorCount);
    return fatSectors * (sectorSize / 4) - usedSectors;
}

} // namespace

std::vector<std::uint8_t> FixtureDocument::minimal(unsigned seed) {
    // For example, seed 1 gives a WordDocument stream of 6037 bytes.
    return minimalWith(seed, 6000 + 37 * seed);
}

std::vector<std::uint8_t> FixtureDocument::large(std::size_t streamBytes, unsigned seed) {
    std::vector<std::uint8_t> bytes = minimalWith(seed, streamBytes);
    const std::size_t spare = spareSectors(bytes);
    // A file whose sectors exactly fill its last FAT sector has no spare entry left, so the
    // fixture refuses that size.
    if (spare == 0)
        throw std::logic_error("fixture: no room for a free sector; pick another size");
    // The appended sectors are covered by FAT entries that are already unused, so no structure
    // needs rewriting.
    bytes.resize(bytes.size() + spare * 512, 0xAB);
    return bytes;
}

// Permutes every sector from the first regular stream's start to the end of the file, including
// the free sectors large() appended. The header, FAT, DIFAT and directory keep their places.
std::vector<std::uint8_t> FixtureDocument::fragmented(std::size_t streamBytes, unsigned seed) {
    namespace ho = cfb::header_offset;
    const std::vector<std::uint8_t> bytes = large(streamBytes, seed);
    constexpr std::size_t sectorSize = 512, perSector = sectorSize / 4;
    // Sector n starts right after the header region, at HeaderSize + n*512.
    auto at = [](std::uint32_t sector) { return cfb::HeaderSize + std::size_t{sector} * sectorSize; };
    const std::uint32_t count = static_cast<std::uint32_t>((bytes.size() - cfb::HeaderSize) / sectorSize);

    // Where the FAT lies (the header's slots, then the DIFAT chain), and the FAT itself.
    std::vector<std::uint32_t> fatSectors;
    const std::uint32_t fatCount = cfb::le::load32(bytes.data() + ho::FatSectorCount);
    // The header lists the first FAT sectors itself, at most HeaderDifatEntries of them.
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(fatCount, cfb::HeaderDifatEntries); ++i)
        fatSectors.push_back(cfb::le::load32(bytes.data() + ho::Difat + 4 * i));
    for (std::uint32_t d = cfb::le::load32(bytes.data() + ho::FirstDifatSector); fatSectors.size() < fatCount;) {
        // Each DIFAT sector holds 127 FAT sector numbers; its last slot gives the next DIFAT
        // sector.
        for (std::size_t i = 0; i < perSector - 1 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(cfb::le::load32(bytes.data() + at(d) + 4 * i));
        d = cfb::le::load32(bytes.data() + at(d) + 4 * (perSector - 1));
    }
    // Finds the byte offset of a sector's FAT entry: the FAT sector is id/128 and the slot is
    // id%128. For example, sector 300 is slot 44 of the third FAT sector.
    auto fatEntry = [&](std::uint32_t id) -> std::size_t {
        return at(fatSectors[id / perSector]) + 4 * (id % perSector);
    };

    // The regular streams follow everything else in a file of our writer's: their directory
    // entries tell where they start. Only those sectors move.
    const std::uint32_t firstDirectory = cfb::le::load32(bytes.data() + ho::FirstDirectorySector);
    std::vector<std::size_t> entries; // byte offsets of the regular streams' directory entries
    std::uint32_t first = count;
    // Follows the directory chain through the FAT and stops at the first link that is not below
    // count, which covers the end-of-chain marker.
    for (std::uint32_t d = firstDirectory; d < count; d = cfb::le::load32(bytes.data() + fatEntry(d))) {
        for (std::size_t e = 0; e < sectorSize / cfb::DirectoryEntrySize; ++e) {
            const std::size_t entry = at(d) + e * cfb::DirectoryEntrySize;
            const std::uint64_t size = cfb::le::load64(bytes.data() + entry + cfb::entry_offset::StreamSize);
            // Type 2 marks a stream entry. Streams below the cutoff live in the mini stream, so
            // only the larger ones own chains of regular sectors.
            if (bytes[entry + cfb::entry_offset::ObjectType] == 2 && size >= cfb::MiniStreamCutoff) {
                entries.push_back(entry);
                // If no regular stream exists, first stays at count and nothing moves.
                first = std::min(first, cfb::le::load32(bytes.data() + entry + cfb::entry_offset::StartSector));
            }
        }
    }

    // Runs of 1 to 16 sectors, shuffled.
    std::mt19937 random(seed);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> runs; // first sector, length
    // The runs tile [first, count) exactly, and the last run is clipped. For example, with 5
    // sectors left, a draw of 12 gives a run of 5.
    for (std::uint32_t s = first; s < count;) {
        const std::uint32_t length = std::min<std::uint32_t>(1 + random() % 16, count - s);
        runs.emplace_back(s, length);
        s += length;
    }
    // mt19937 is deterministic for a seed, but the exact order std::shuffle produces may differ
    // between standard libraries.
    std::shuffle(runs.begin(), runs.end(), random);
    // Maps each old sector number to its new one. Sectors below first map to themselves, so links
    // into them keep their numbers.
    std::vector<std::uint32_t> moved(count);
    std::iota(moved.begin(), moved.end(), 0u);
    std::uint32_t next = first;
    // The shuffled runs are placed back to back from first. For example, runs (10,3),(13,2)
    // shuffled to (13,2),(10,3) give 13→10, 14→11, 10→12, 11→13, 12→14.
    for (const auto& [start, length] : runs)
        for (std::uint32_t i = 0; i < length; ++i)
            moved[start + i] = next++;

    // Because moved is a bijection on [first, count), every sector in that range of out is
    // overwritten exactly once.
    std::vector<std::uint8_t> out = bytes;
    for (std::uint32_t s = first; s < count; ++s) {
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at(s)), sectorSize,
                    out.begin() + static_cast<std::ptrdiff_t>(at(moved[s])));
        // The FAT sectors lie before the streams: entries are rewritten in place.
        const std::uint32_t link = cfb::le::load32(bytes.data() + fatEntry(s));
        // Links are read from the unmodified bytes so that entries already rewritten in out are
        // never read back. Values not below count, such as end-of-chain, are kept as they are.
        cfb::le::store32(out.data() + fatEntry(moved[s]), link < count ? moved[link] : link);
    }
    for (const std::size_t entry : entries) {
        const std::uint32_t start = cfb::le::load32(bytes.data() + entry + cfb::entry_offset::StartSector);
        // Each regular stream's entry now points at the new place of its old first sector.
        cfb::le::store32(out.data() + entry + cfb::entry_offset::StartSector, moved[start]);
    }
    return out;
}

std::vector<std::uint8_t> FixtureDocument::withFreeSectors(unsigned freeSectors, unsigned seed) {
    // For example, 4 free sectors append 2048 bytes after minimal(seed).
    std::vector<std::uint8_t> bytes = minimal(seed);
    // The FAT's unused entries already say "free"; the sectors they describe may simply exist.
    if (freeSectors > spareSectors(bytes))
        throw std::logic_error("fixture: the FAT does not reach that far");
    // Old content left in free sectors, as editors leave it.
    bytes.resize(bytes.size() + freeSectors * 512, 0xAB);
    return bytes;
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    // istreambuf_iterator copies every byte unformatted, whitespace included.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // The stream state is checked once, after the write, so an open failure is caught there as
    // well.
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

std::uint64_t digestOf(const std::vector<std::uint8_t>& bytes) {
    // XORs each byte in and then multiplies, wrapping modulo 2^64; empty input returns the
    // starting value.
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (const std::uint8_t byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001B3ULL;
    }
    return hash;
}

std::vector<std::string> folderNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no particular order, so the names are sorted to make comparisons
    // stable.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace kelvamor::test
