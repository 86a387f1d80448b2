#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvamor::cfb {

// Which sectors (or mini sectors) a structure already reached. Every chain walk claims each
// sector it passes, so a loop or two structures sharing a sector is met as a second claim, and
// the total work of all walks is bounded by the number of sectors.
class SectorUsage {
public:
    // table names the allocation table in messages ("FAT", "MiniFAT").
    SectorUsage(std::uint32_t count, std::string table);

    std::uint32_t count() const { return count_; }
    const std::string& table() const { return table_; }
    bool isClaimed(std::uint32_t id) const { return (bits_[id >> 6] >> (id & 63)) & 1u; }
    // Marks id as used by owner; throws CfbError (DocfileCorrupt) when it was already.
    void claim(std::uint32_t id, const std::string& owner);

private:
    std::uint32_t count_;
    std::string table_;
    std::vector<std::uint64_t> bits_;
};

} // namespace kelvamor::cfb
