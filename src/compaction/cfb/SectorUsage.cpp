/*
 * Records which sectors have been claimed, one bit per sector, 64 to a word. claim() rejects ids
 * out of range and repeated claims as corrupt-file errors naming the table and the owner.
 */
#include "compaction/cfb/SectorUsage.h"

#include "compaction/cfb/CfbError.h"

namespace kelvamor::cfb {

// This is ceil(count / 64) words. For example, a count of 65 needs 2 words.
SectorUsage::SectorUsage(std::uint32_t count, std::string table)
    : count_(count), table_(std::move(table)), bits_((static_cast<std::size_t>(count) + 63) / 64, 0) {}

void SectorUsage::claim(std::uint32_t id, const std::string& owner) {
    if (id >= count_)
        throw CfbError::corrupt("Malformed " + table_ + " (" + owner + " reaches sector " + std::to_string(id) +
                                " of " + std::to_string(count_) + ")");
    // For example, id 70 lands in word 1 at bit 6.
    std::uint64_t& word = bits_[id >> 6];
    const std::uint64_t bit = std::uint64_t{1} << (id & 63);
    if (word & bit)
        throw CfbError::corrupt("Malformed " + table_ + " (sector " + std::to_string(id) + " reached twice, again by " +
                                owner + ")");
    word |= bit;
}

} // namespace kelvamor::cfb
