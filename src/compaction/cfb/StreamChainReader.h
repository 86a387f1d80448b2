#pragma once

#include "compaction/cfb/AllocationTable.h"
#include "compaction/cfb/MiniAllocationTable.h"
#include "compaction/cfb/SectorFile.h"
#include "compaction/cfb/StorageTree.h"

#include <cstdint>
#include <span>

namespace kelvamor::cfb {

// Sequential readers over one stream whose chain was validated when the file was opened. Both
// gather consecutive sectors into one device read of at most the caller's buffer, since a copy's
// speed is the number and size of its reads. The links are still range-checked as they are
// followed, so a table changed behind the reader's back yields an error, not a stray read.

// A stream of cutoff size or more, in regular sectors.
class RegularStreamReader : public StreamReader {
public:
    RegularStreamReader(SectorFile& file, const AllocationTable& fat, SectorId start, std::uint64_t size);
    std::size_t read(std::span<std::uint8_t> data) override;
    std::optional<Origin> lastOrigin() const override;
    std::size_t skip(std::size_t count) override;

private:
    // Moves over up to want bytes of one stretch of the file; reads them into data unless null.
    std::size_t advance(std::uint64_t want, std::span<std::uint8_t>* data);

    SectorFile& file_;
    const AllocationTable& fat_;
    SectorId sector_;
    std::uint32_t offsetInSector_ = 0;
    std::uint64_t remaining_;
    std::optional<std::uint64_t> lastOffset_;
};

// A stream below the cutoff, in mini sectors of the mini stream: read from the file, or from the
// whole mini stream where it is held in memory (held: empty when it is not).
class MiniStreamReader : public StreamReader {
public:
    MiniStreamReader(SectorFile& file, const MiniAllocationTable& miniFat, SectorId start, std::uint64_t size,
                     std::span<const std::uint8_t> held = {});
    std::size_t read(std::span<std::uint8_t> data) override;

private:
    SectorFile& file_;
    std::span<const std::uint8_t> held_;
    const MiniAllocationTable& miniFat_;
    SectorId sector_;
    std::uint32_t offsetInSector_ = 0;
    std::uint64_t remaining_;
};

} // namespace kelvamor::cfb
