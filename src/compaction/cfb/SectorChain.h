#pragma once

#include "compaction/cfb/Constants.h"
#include "compaction/cfb/SectorUsage.h"
#include "compaction/cfb/Validation.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace kelvamor::cfb {

// How many sectors a chain may or must have. A chain is followed until its end-of-chain marker
// or until it has max sectors; fewer than min is an error. With Strict validation a chain that
// reaches max must end there.
struct ChainLength {
    std::uint64_t min = 0;
    std::uint64_t max = std::numeric_limits<std::uint64_t>::max();

    static ChainLength exactly(std::uint64_t sectors) { return {sectors, sectors}; }
};

// One walk over a chain of next-links (the FAT or the mini FAT): each sector is range-checked and
// claimed in usage before visit(id, index) sees it, so loops and shared sectors fail and the walk
// is bounded by the table's size. owner names the structure in messages ("stream entry 5").
// Returns the number of sectors walked.
std::uint64_t walkChain(const std::vector<SectorId>& next, SectorUsage& usage, SectorId start, ChainLength length,
                        Validation validation, const std::string& owner,
                        const std::function<void(SectorId id, std::uint64_t index)>& visit);

// "0xFFFFFFFE (end of chain)"-style text for messages.
std::string sectorIdText(SectorId id);

} // namespace kelvamor::cfb
