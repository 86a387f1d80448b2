/*
 * Formats sector ids for error messages and walks a sector chain through an allocation table.
 * walkChain() follows next[] from start, claims each sector in the usage set, then calls visit
 * with the sector and its position. It enforces the chain's minimum and maximum lengths, and in
 * strict mode also an end of chain right at the maximum.
 */
#include "compaction/cfb/SectorChain.h"

#include "compaction/cfb/CfbError.h"

#include <cstdio>

namespace kelvamor::cfb {

// Regular ids are shown in decimal; the four markers and any other reserved value are shown in
// 8-digit hex followed by their name.
std::string sectorIdText(SectorId id) {
    const char* name = nullptr;
    switch (id) {
    case FreeSector:
        name = "free";
        break;
    case EndOfChain:
        name = "end of chain";
        break;
    case FatSectorMark:
        name = "FAT sector mark";
        break;
    case DifatSectorMark:
        name = "DIFAT sector mark";
        break;
    default:
        // Any value above MaxRegularSector that is not one of the four named markers is shown as a
        // reserved value.
        if (id <= MaxRegularSector)
            return std::to_string(id);
        name = "reserved value";
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(id));
    return std::string(hex) + " (" + name + ")";
}

std::uint64_t walkChain(const std::vector<SectorId>& next, SectorUsage& usage, SectorId start, ChainLength length,
                        Validation validation, const std::string& owner,
                        const std::function<void(SectorId, std::uint64_t)>& visit) {
    const std::string table = usage.table();
    std::uint64_t walked = 0;
    SectorId id = start;
    // The walk never goes past length.max, so even a chain that loops ends after that many steps.
    while (walked < length.max) {
        if (id == EndOfChain)
            break;
        // EndOfChain was handled above, so any other marker met here, free sector included, breaks
        // the chain.
        if (id > MaxRegularSector)
            throw CfbError::corrupt("Malformed " + table + " (chain of " + owner + " meets " + sectorIdText(id) +
                                    " after " + std::to_string(walked) + " sectors)");
        // A sector must lie within both the usage set and the table; the message names the smaller
        // of the two bounds.
        if (id >= usage.count() || id >= next.size())
            throw CfbError::corrupt("Malformed " + table + " (chain of " + owner + " reaches sector " +
                                    std::to_string(id) + ", past the " +
                                    std::to_string(std::min<std::uint64_t>(usage.count(), next.size())) +
                                    " sectors the " + table + " describes)");
        // The sector is claimed before visit runs, so visit only sees sectors that passed the
        // claim.
        usage.claim(id, owner);
        visit(id, walked);
        ++walked;
        id = next[id];
    }
    // Example: with exactly(3), a chain that ends after 2 sectors is rejected here.
    if (walked < length.min)
        throw CfbError::corrupt("Malformed " + table + " (chain of " + owner + " ends after " + std::to_string(walked) +
                                " of " + std::to_string(length.min) + " sectors)");
    // With exactly(3) and a chain of 4, the loop stops after 3 with id at the fourth sector;
    // strict mode rejects this, while lenient mode returns 3 and ignores the rest.
    if (validation == Validation::Strict && walked == length.max && id != EndOfChain)
        throw CfbError::corrupt("Malformed " + table + " (chain of " + owner + " goes on past its " +
                                std::to_string(walked) + " sectors to " + sectorIdText(id) + ")");
    return walked;
}

} // namespace kelvamor::cfb
