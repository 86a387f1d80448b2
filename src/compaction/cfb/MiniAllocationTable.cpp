/*
 * Builds the mini FAT together with the mini stream that it allocates. The constructor checks the
 * mini stream's size, then walks that stream's chain of regular sectors in the FAT and records
 * them in order. Next it walks the mini FAT's own chain and reads its sectors in batches, keeping
 * one entry per mini sector that the stream holds. Both walks claim regular sectors in the shared
 * usage set, while mini sectors are tracked in usage_, which is sized by the mini stream.
 * fileOffsetOf() maps a mini sector to a file offset through streamSectors_, and
 * checkUnreachedSectorsFree() is meant to run after every mini chain has claimed its sectors in
 * usage_.
 */
#include "compaction/cfb/MiniAllocationTable.h"

#include "compaction/cfb/CfbError.h"
#include "compaction/cfb/LittleEndian.h"

#include <algorithm>
#include <string>

namespace kelvamor::cfb {

namespace {

std::uint32_t miniSectorsOf(std::uint64_t miniStreamSize) {
    // Rounds up: a 100-byte mini stream gives (100 + 63) / 64 = 2 mini sectors.
    const std::uint64_t count = (miniStreamSize + MiniSectorSize - 1) / MiniSectorSize;
    // The clamp keeps the count within 32 bits, at most MaxRegularSector + 1.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, std::uint64_t{MaxRegularSector} + 1));
}

// The size is checked before anything is sized by it: the usage set holds a bit per mini sector.
std::uint64_t checkedSize(const SectorFile& file, std::uint64_t miniStreamSize) {
    // The product is taken in 64 bits, so a large sector count cannot overflow it; a mini stream
    // bigger than every sector in the file put together is refused.
    if (miniStreamSize > std::uint64_t{file.sectorCount()} * file.sectorSize())
        throw CfbError::corrupt("Malformed mini stream (" + std::to_string(miniStreamSize) +
                                " bytes cannot fit in a file of " + std::to_string(file.sectorCount()) + " sectors)");
    return miniStreamSize;
}

} // namespace

MiniAllocationTable::MiniAllocationTable(SectorFile& file, const AllocationTable& fat, SectorUsage& usage,
                                         const Header& header, SectorId miniStreamStart, std::uint64_t miniStreamSize,
                                         Validation validation)
    : miniStreamSize_(checkedSize(file, miniStreamSize)), sectorShift_(file.sectorShift()),
      usage_(miniSectorsOf(miniStreamSize_), "MiniFAT") {
    const std::uint32_t sectorSize = file.sectorSize();
    // Regular sectors the mini stream spans, rounded up: 5000 bytes in 512-byte sectors give 10.
    const std::uint64_t streamSectors = (miniStreamSize + sectorSize - 1) / sectorSize;
    streamSectors_.reserve(streamSectors);
    walkChain(fat.entries(), usage, miniStreamStart, ChainLength::exactly(streamSectors), validation, "the mini stream",
              [&](SectorId id, std::uint64_t index) {
                  // Only the last sector can be partly used: for 5000 bytes, index 9 needs 5000 -
                  // 9 * 512 = 392 bytes, and every earlier index needs a whole sector.
                  const std::uint64_t needed = std::min<std::uint64_t>(sectorSize, miniStreamSize - index * sectorSize);
                  if (file.available(id) < needed)
                      throw CfbError::corrupt("Malformed mini stream (sector " + std::to_string(id) +
                                              " is cut short by the end of the file)");
                  streamSectors_.push_back(id);
              });

    // The mini FAT is read as far as the header's count reaches or its chain ends, then cut to the
    // mini sectors the mini stream holds: entries past those could never be used.
    const std::uint32_t kept = miniSectorCount();
    // Strict mode wants exactly the header's count of MiniFAT sectors; lenient mode accepts any
    // chain from none up to that count.
    const ChainLength length = validation == Validation::Strict ? ChainLength::exactly(header.miniFatSectorCount)
                                                                : ChainLength{0, header.miniFatSectorCount};
    std::vector<SectorId> sectors;
    walkChain(fat.entries(), usage, header.firstMiniFatSector, length, validation, "the MiniFAT",
              [&](SectorId id, std::uint64_t) { sectors.push_back(id); });
    // The number of entries kept is the smaller of those read and the mini sectors in use; in
    // lenient mode a short chain can leave next_ with fewer than kept entries.
    next_.reserve(std::min<std::uint64_t>(std::uint64_t{sectors.size()} * (sectorSize / 4), kept));
    // Read together, in batches that keep the buffer small (see AllocationTable).
    const std::size_t batch = std::max<std::size_t>(1, (std::size_t{4} << 20) / sectorSize);
    std::vector<std::uint8_t> buffer;
    for (std::size_t index = 0; index < sectors.size(); index += batch) {
        const std::size_t n = std::min(batch, sectors.size() - index);
        buffer.resize(n * sectorSize);
        file.readSectors(std::span(sectors).subspan(index, n), buffer, "MiniFAT");
        // Each sector holds sectorSize / 4 entries of 4 bytes each.
        for (std::size_t i = 0; i < n * (sectorSize / 4); ++i) {
            const SectorId entry = le::load32(buffer.data() + 4 * i);
            // Entries past the mini stream's end are dropped; strict mode also requires each of
            // them to be free.
            if (next_.size() < kept)
                next_.push_back(entry);
            else if (validation == Validation::Strict && entry != FreeSector)
                throw CfbError::corrupt("Malformed MiniFAT (entry for mini sector " + std::to_string(next_.size()) +
                                        ", past the end of the mini stream, holds " + sectorIdText(entry) + ")");
        }
    }
}

// Example with 512-byte sectors: mini sector 10 starts 640 bytes into the stream, which is byte
// 128 of streamSectors_[1]; the file offset is (that sector + 1) * 512 + 128, where the + 1 steps
// past the header's sector-sized slot.
std::uint64_t MiniAllocationTable::fileOffsetOf(SectorId mini) const {
    const std::uint64_t inStream = std::uint64_t{mini} * MiniSectorSize;
    const SectorId sector = streamSectors_[inStream >> sectorShift_];
    return ((std::uint64_t{sector} + 1) << sectorShift_) + (inStream & ((std::uint64_t{1} << sectorShift_) - 1));
}

// A mini sector counts as reached only if some walk claimed it in usage_; every other entry held
// in next_ must be free.
void MiniAllocationTable::checkUnreachedSectorsFree() const {
    for (std::uint32_t id = 0; id < next_.size(); ++id)
        if (!usage_.isClaimed(id) && next_[id] != FreeSector)
            throw CfbError::corrupt("Malformed MiniFAT (mini sector " + std::to_string(id) + " is marked " +
                                    sectorIdText(next_[id]) + " but no stream reaches it)");
}

} // namespace kelvamor::cfb
