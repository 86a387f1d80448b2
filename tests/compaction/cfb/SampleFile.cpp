/*
 * Builds the hand-laid sample compound file byte by byte: header, FAT, directory, mini FAT, mini
 * stream and Big's sectors. Every offset comes from the header's helpers. The content generators
 * are deterministic, so tests can compare bytes read back with bigContent and smallContent. The
 * put and get helpers store little-endian values with bounds checks, so tests can damage single
 * fields in place.
 */
#include "compaction/cfb/SampleFile.h"

#include "compaction/cfb/DirectoryEntry.h"
#include "compaction/cfb/Header.h"
#include "compaction/cfb/LittleEndian.h"

#include <algorithm>
#include <span>

namespace kelvamor::test {

using namespace cfb;

namespace {

// Deterministic bytes. The seed keeps Big and Small different, and the i >> 8 term stops the
// sequence from repeating every 256 bytes.
std::vector<std::uint8_t> pattern(std::size_t size, unsigned seed) {
    std::vector<std::uint8_t> out(size);
    for (std::size_t i = 0; i < size; ++i)
        out[i] = static_cast<std::uint8_t>((i * 31 + seed * 17 + (i >> 8)) & 0xFF);
    return out;
}

DirectoryEntry makeEntry(const std::u16string& name, ObjectType type, NodeColor color) {
    DirectoryEntry e;
    e.name = name;
    e.rawType = static_cast<std::uint8_t>(type);
    e.rawColor = static_cast<std::uint8_t>(color);
    e.startSector = 0;
    return e;
}

} // namespace

std::vector<std::uint8_t> SampleFile::bigContent() {
    return pattern(BigSize, 1);
}
std::vector<std::uint8_t> SampleFile::smallContent() {
    return pattern(SmallSize, 2);
}

SampleFile::SampleFile(int version) : sectorSize(version == 4 ? 4096 : 512) {
    const std::uint32_t sectors = BigStart + bigSectors();
    // Sector id n lies at (n + 1) * sectorSize, so one extra sector holds the header. In version
    // 3, Big needs ceil(5000 / 512) = 10 sectors, so sectors = 14 and the buffer is 15 * 512 =
    // 7680 bytes.
    bytes.assign(std::size_t{sectors + 1} * sectorSize, 0);

    Header h;
    h.majorVersion = static_cast<std::uint16_t>(version);
    h.sectorShift = static_cast<std::uint16_t>(version == 4 ? Version4SectorShift : Version3SectorShift);
    h.directorySectorCount = version == 4 ? 1 : 0;
    h.fatSectorCount = 1;
    h.firstDirectorySector = DirectorySector;
    h.firstMiniFatSector = MiniFatSector;
    h.miniFatSectorCount = 1;
    h.difat.fill(FreeSector);
    h.difat[0] = FatSector;
    h.encode(std::span<std::uint8_t, HeaderSize>(bytes.data(), HeaderSize));

    // The whole FAT sector is marked free first, so ids past the used sectors read as free: 128
    // entries in version 3, 1024 in version 4.
    for (SectorId id = 0; id < sectorSize / 4; ++id)
        put32(fatEntry(id), FreeSector);
    put32(fatEntry(FatSector), FatSectorMark);
    put32(fatEntry(DirectorySector), EndOfChain);
    put32(fatEntry(MiniFatSector), EndOfChain);
    put32(fatEntry(MiniStreamSector), EndOfChain);
    // Links Big's sectors from BigStart to sectors - 1 in order, and the last one ends the chain.
    for (SectorId id = BigStart; id + 1 < sectors; ++id)
        put32(fatEntry(id), id + 1);
    put32(fatEntry(sectors - 1), EndOfChain);

    // Mini sectors 0 and 1 form the only mini chain; Small's 100 bytes need two 64-byte mini
    // sectors.
    for (SectorId id = 0; id < sectorSize / 4; ++id)
        put32(miniFatEntry(id), FreeSector);
    put32(miniFatEntry(0), 1);
    put32(miniFatEntry(1), EndOfChain);

    DirectoryEntry root = makeEntry(u"Root Entry", ObjectType::Root, NodeColor::Black);
    // The root's tree starts at Big, which is black, with red Storage as its right link.
    root.child = Big;
    root.startSector = MiniStreamSector;
    // The root's stream is the mini stream, and its size counts only the two mini sectors in use,
    // not the whole regular sector.
    root.streamSize = 2 * MiniSectorSize;
    root.clsid[0] = 0x42;
    DirectoryEntry big = makeEntry(u"Big", ObjectType::Stream, NodeColor::Black);
    big.right = Storage;
    big.startSector = BigStart;
    big.streamSize = BigSize;
    DirectoryEntry storage = makeEntry(u"Storage", ObjectType::Storage, NodeColor::Red);
    storage.child = Small;
    storage.stateBits = 7;
    storage.creationTime = 0x01D0000000000001ull;
    storage.modifiedTime = 0x01D0000000000002ull;
    DirectoryEntry small = makeEntry(u"Small", ObjectType::Stream, NodeColor::Black);
    small.startSector = 0;
    small.streamSize = SmallSize;
    const DirectoryEntry all[] = {root, big, storage, small};
    // Every slot of the directory sector is written. With 128-byte entries, a 512-byte sector
    // holds exactly the four, and a 4096-byte one leaves 28 unused slots.
    for (EntryId id = 0; id < sectorSize / DirectoryEntrySize; ++id) {
        const auto slot = std::span<std::uint8_t, DirectoryEntrySize>(bytes.data() + entry(id), DirectoryEntrySize);
        if (id < 4)
            all[id].encode(slot);
        else
            DirectoryEntry::encodeUnused(slot);
    }

    const auto smallBytes = smallContent();
    // Mini sector 0 is offset 0 of the mini stream, so Small's bytes start right at the mini
    // stream's sector.
    std::copy(smallBytes.begin(), smallBytes.end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(sectorOffset(MiniStreamSector)));
    const auto bigBytes = bigContent();
    std::copy(bigBytes.begin(), bigBytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(sectorOffset(BigStart)));
}

void SampleFile::put16(std::uint64_t offset, std::uint16_t value) {
    // at() on the field's last byte checks that the whole field lies inside the buffer before the
    // pointer steps back to its first byte; put32, put64 and get32 work the same way.
    le::store16(&bytes.at(offset + 1) - 1, value);
}
void SampleFile::put32(std::uint64_t offset, std::uint32_t value) {
    le::store32(&bytes.at(offset + 3) - 3, value);
}
void SampleFile::put64(std::uint64_t offset, std::uint64_t value) {
    le::store64(&bytes.at(offset + 7) - 7, value);
}
std::uint32_t SampleFile::get32(std::uint64_t offset) const {
    return le::load32(&bytes.at(offset + 3) - 3);
}

// Writes all 32 UTF-16 slots, zero after the name, and a byte length that counts the terminator:
// "Big" gives 2 * (3 + 1) = 8. An empty name gets length 0.
void SampleFile::setName(EntryId id, const std::u16string& name) {
    for (std::size_t i = 0; i < 32; ++i)
        put16(entry(id, entry_offset::Name + 2 * i), i < name.size() ? name[i] : 0);
    put16(entry(id, entry_offset::NameLength), static_cast<std::uint16_t>(name.empty() ? 0 : 2 * (name.size() + 1)));
}

} // namespace kelvamor::test
