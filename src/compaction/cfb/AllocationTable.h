#pragma once

#include "compaction/cfb/Header.h"
#include "compaction/cfb/SectorChain.h"
#include "compaction/cfb/SectorFile.h"
#include "compaction/cfb/SectorUsage.h"
#include "compaction/cfb/Validation.h"

#include <cstdint>
#include <vector>

namespace kelvamor::cfb {

// The FAT, found through the DIFAT (the header's 109 slots, then the DIFAT sector chain), held in
// memory as 4 bytes per sector of the file. Entries for sectors past the end of the file are not
// kept: no chain may reach those sectors. The DIFAT and FAT sectors are claimed in usage, so a
// sector listed twice, or later reached by a chain, is an error.
class AllocationTable {
public:
    AllocationTable(SectorFile& file, const Header& header, Validation validation, SectorUsage& usage);

    const std::vector<SectorId>& entries() const { return next_; }
    // The next sector after id; id must be below entries().size().
    SectorId next(SectorId id) const { return next_[id]; }
    const std::vector<SectorId>& fatSectors() const { return fatSectors_; }
    const std::vector<SectorId>& difatSectors() const { return difatSectors_; }

    // Strict checks that need every chain walked first: FAT and DIFAT sectors carry their marks,
    // and every sector nothing reached is free.
    void checkUnreachedSectorsFree(const SectorUsage& usage, std::uint32_t sectorSize) const;

private:
    void readDifat(SectorFile& file, const Header& header, Validation validation, SectorUsage& usage);
    void readFat(SectorFile& file, Validation validation, SectorUsage& usage);

    std::vector<SectorId> fatSectors_;
    std::vector<SectorId> difatSectors_;
    std::vector<SectorId> next_;
};

} // namespace kelvamor::cfb
