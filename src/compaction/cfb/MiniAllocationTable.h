#pragma once

#include "compaction/cfb/AllocationTable.h"
#include "compaction/cfb/Header.h"
#include "compaction/cfb/SectorFile.h"
#include "compaction/cfb/SectorUsage.h"
#include "compaction/cfb/Validation.h"

#include <cstdint>
#include <vector>

namespace kelvamor::cfb {

// The mini FAT and the mini stream it allocates (the root entry's chain of regular sectors,
// cut into 64-byte mini sectors). Both chains are walked and claimed once, here; mini sectors
// get their own usage set, so a loop or a mini sector shared by two streams is an error too.
class MiniAllocationTable {
public:
    MiniAllocationTable(SectorFile& file, const AllocationTable& fat, SectorUsage& usage, const Header& header,
                        SectorId miniStreamStart, std::uint64_t miniStreamSize, Validation validation);

    std::uint64_t miniStreamSize() const { return miniStreamSize_; }
    // Mini sectors the mini stream has room for (its last one possibly partial).
    std::uint32_t miniSectorCount() const { return usage_.count(); }
    const std::vector<SectorId>& entries() const { return next_; }
    SectorId next(SectorId mini) const { return next_[mini]; }
    // File offset of the first byte of a mini sector below miniSectorCount().
    std::uint64_t fileOffsetOf(SectorId mini) const;
    SectorUsage& usage() { return usage_; }
    // The mini stream's regular sectors, in order.
    const std::vector<SectorId>& streamSectors() const { return streamSectors_; }

    // Strict check after every mini chain was walked: a mini sector nothing reached is free.
    void checkUnreachedSectorsFree() const;

private:
    std::uint64_t miniStreamSize_; // first: the members after it are sized by it once it is checked
    std::uint32_t sectorShift_;
    std::vector<SectorId> streamSectors_; // the mini stream's regular sectors, in order
    std::vector<SectorId> next_;
    SectorUsage usage_;
};

} // namespace kelvamor::cfb
