#include "compaction/cfb/MinimalLayout.h"

#include "compaction/cfb/CfbError.h"

namespace kelvamor::cfb {

MinimalLayout::MinimalLayout(std::span<const std::uint64_t> streamSizes, std::uint64_t entryCount,
                             std::uint16_t majorVersion)
    : majorVersion_(majorVersion), sectorShift_(majorVersion == 4 ? Version4SectorShift : Version3SectorShift) {
    const std::uint64_t s = sectorSize();
    for (std::uint64_t size : streamSizes) {
        if (size >= MiniStreamCutoff)
            streamSectors_ += ceilDiv(size, s);
        else
            miniSectors_ += ceilDiv(size, MiniSectorSize);
    }
    miniStream_ = ceilDiv(miniSectors_ * MiniSectorSize, s);
    miniFat_ = ceilDiv(miniSectors_ * 4, s);
    directory_ = ceilDiv(entryCount * DirectoryEntrySize, s);

    // The FAT has to cover itself and the DIFAT sectors that list it, so its size is the smallest
    // fixed point; the range-lock sector, once the file reaches it, is one more sector to cover.
    const std::uint64_t perFat = entriesPerSector();
    const std::uint64_t payload = directory_ + miniFat_ + miniStream_ + streamSectors_;
    auto settle = [&](std::uint64_t covered) {
        for (;;) {
            difat_ = fat_ <= HeaderDifatEntries ? 0 : ceilDiv(fat_ - HeaderDifatEntries, perFat - 1);
            if (fat_ * perFat >= covered + fat_ + difat_)
                return;
            ++fat_;
        }
    };
    settle(payload);
    if (majorVersion_ == 4 && headerBytes() + (payload + fat_ + difat_) * s > RangeLockOffset) {
        rangeLock_ = true;
        settle(payload + 1);
    }
    if (physicalSectors() > MaxRegularSector)
        throw CfbError(result::DiskFull,
                       "Content too large for a compound file (" + std::to_string(physicalSectors()) + " sectors)");
}

MinimalLayout MinimalLayout::forContent(std::span<const std::uint64_t> streamSizes, std::uint64_t entryCount) {
    MinimalLayout v3(streamSizes, entryCount, 3);
    // A version-3 file must end before the range-lock bytes; that also keeps every stream below the
    // 2 GiB its 32-bit size field allows.
    if (v3.fileSize() <= RangeLockOffset)
        return v3;
    return MinimalLayout(streamSizes, entryCount, 4);
}

SectorId MinimalLayout::physical(std::uint64_t logical) const {
    const std::uint64_t lock = rangeLockSector();
    return static_cast<SectorId>(rangeLock_ && logical >= lock ? logical + 1 : logical);
}

SectorId MinimalLayout::rangeLockSector() const {
    return static_cast<SectorId>((RangeLockOffset - headerBytes()) / sectorSize());
}

} // namespace kelvamor::cfb
