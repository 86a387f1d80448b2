#pragma once

#include "compaction/cfb/Constants.h"

#include <cstdint>
#include <span>

namespace kelvamor::cfb {

// The whole units of b bytes that hold a bytes: how the layout counts sectors, and how the writer
// gives each stream its run of them, so that both agree.
inline std::uint64_t ceilDiv(std::uint64_t a, std::uint64_t b) {
    return a / b + (a % b != 0 ? 1 : 0);
}

// Where everything of a minimal compound file goes, computed from the content's sizes alone.
//
// Sectors in file order: the FAT, the DIFAT, the directory, the mini FAT, the mini stream, then
// the regular streams one after the other in directory order. Each part is one contiguous run, so
// every chain is "next sector" and the FAT can be produced sector by sector while writing. Counts
// are the smallest the format allows: streams below the cutoff in 64-byte mini sectors, everything
// else in whole sectors, the FAT covering every sector including its own and the DIFAT's.
//
// Sector numbers come in two kinds: a logical index counts the sectors that carry something; the
// physical sector id is what the FAT and the directory store. They differ only in a version-4 file
// of more than 2 GiB, where the range-lock sector sits at a fixed id, carries nothing and is left
// out of every chain.
class MinimalLayout {
public:
    // The layout for the given sector size (version 3: 512 bytes, version 4: 4096 bytes).
    // streamSizes lists every stream; entryCount counts root, storages and streams.
    MinimalLayout(std::span<const std::uint64_t> streamSizes, std::uint64_t entryCount, std::uint16_t majorVersion);

    // Version 3 whenever the file stays below the range-lock bytes, otherwise version 4.
    static MinimalLayout forContent(std::span<const std::uint64_t> streamSizes, std::uint64_t entryCount);

    std::uint16_t majorVersion() const { return majorVersion_; }
    std::uint16_t sectorShift() const { return sectorShift_; }
    std::uint32_t sectorSize() const { return 1u << sectorShift_; }
    // The header's share of the file: 512 bytes, or the whole first 4096-byte sector in version 4.
    std::uint32_t headerBytes() const { return sectorSize(); }

    std::uint64_t fatSectors() const { return fat_; }
    std::uint64_t difatSectors() const { return difat_; }
    std::uint64_t directorySectors() const { return directory_; }
    std::uint64_t miniFatSectors() const { return miniFat_; }
    std::uint64_t miniStreamSectors() const { return miniStream_; }
    std::uint64_t miniSectors() const { return miniSectors_; }
    std::uint64_t streamSectors() const { return streamSectors_; }
    bool hasRangeLockSector() const { return rangeLock_; }

    // Logical index of the first sector of each part.
    std::uint64_t firstFat() const { return 0; }
    std::uint64_t firstDifat() const { return fat_; }
    std::uint64_t firstDirectory() const { return fat_ + difat_; }
    std::uint64_t firstMiniFat() const { return firstDirectory() + directory_; }
    std::uint64_t firstMiniStream() const { return firstMiniFat() + miniFat_; }
    std::uint64_t firstStreamSector() const { return firstMiniStream() + miniStream_; }
    std::uint64_t logicalSectors() const { return firstStreamSector() + streamSectors_; }

    // Sectors in the file after the header, the range-lock sector included.
    std::uint64_t physicalSectors() const { return logicalSectors() + (rangeLock_ ? 1 : 0); }
    std::uint64_t fileSize() const { return headerBytes() + physicalSectors() * sectorSize(); }

    SectorId physical(std::uint64_t logical) const;
    // The physical id of the sector holding the range-lock bytes (whether or not the file reaches it).
    SectorId rangeLockSector() const;
    std::uint64_t entriesPerSector() const { return sectorSize() / 4; }

private:
    std::uint16_t majorVersion_;
    std::uint16_t sectorShift_;
    std::uint64_t fat_ = 0;
    std::uint64_t difat_ = 0;
    std::uint64_t directory_ = 0;
    std::uint64_t miniFat_ = 0;
    std::uint64_t miniStream_ = 0;
    std::uint64_t miniSectors_ = 0;
    std::uint64_t streamSectors_ = 0;
    bool rangeLock_ = false;
};

} // namespace kelvamor::cfb
