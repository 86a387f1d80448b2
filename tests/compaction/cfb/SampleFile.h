#pragma once

#include "compaction/cfb/Constants.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelvamor::test {

// A small, strictly valid compound file laid out by hand, so tests can damage one named field
// at a known offset. Sectors: 0 FAT, 1 directory, 2 mini FAT, 3 mini stream, 4.. "Big".
// Entries: 0 root (mini stream: 2 mini sectors), 1 "Big" (5000 bytes, black, right link 2),
// 2 "Storage" (red, child 3), 3 "Small" (100 bytes in mini sectors 0 and 1, black).
struct SampleFile {
    static constexpr cfb::SectorId FatSector = 0;
    static constexpr cfb::SectorId DirectorySector = 1;
    static constexpr cfb::SectorId MiniFatSector = 2;
    static constexpr cfb::SectorId MiniStreamSector = 3;
    static constexpr cfb::SectorId BigStart = 4;
    static constexpr cfb::EntryId Root = 0, Big = 1, Storage = 2, Small = 3;
    static constexpr std::uint32_t BigSize = 5000, SmallSize = 100;

    explicit SampleFile(int version = 3);

    std::uint32_t sectorSize;
    std::vector<std::uint8_t> bytes;

    std::uint32_t bigSectors() const { return (BigSize + sectorSize - 1) / sectorSize; }
    std::uint64_t sectorOffset(cfb::SectorId id) const { return (std::uint64_t{id} + 1) * sectorSize; }
    std::uint64_t fatEntry(cfb::SectorId id) const { return sectorOffset(FatSector) + 4 * id; }
    std::uint64_t miniFatEntry(cfb::SectorId id) const { return sectorOffset(MiniFatSector) + 4 * id; }
    std::uint64_t entry(cfb::EntryId id, std::size_t field = 0) const {
        return sectorOffset(DirectorySector) + cfb::DirectoryEntrySize * id + field;
    }

    void put8(std::uint64_t offset, std::uint8_t value) { bytes.at(offset) = value; }
    void put16(std::uint64_t offset, std::uint16_t value);
    void put32(std::uint64_t offset, std::uint32_t value);
    void put64(std::uint64_t offset, std::uint64_t value);
    std::uint32_t get32(std::uint64_t offset) const;
    void setName(cfb::EntryId id, const std::u16string& name);

    // The bytes the sample's streams hold.
    static std::vector<std::uint8_t> bigContent();
    static std::vector<std::uint8_t> smallContent();
};

} // namespace kelvamor::test
