/*
 * Loads the FAT of a compound file in two steps. First the DIFAT is walked to list the FAT's
 * sectors; then those sectors are read into one next-sector entry per sector of the file. Each
 * DIFAT and FAT sector is claimed in the shared SectorUsage as it is found, so later chain walks
 * cannot reuse it. Strict validation also rejects stray values in unused slots and counts that
 * disagree. checkUnreachedSectorsFree runs last, once usage holds every chain's claims.
 */
#include "compaction/cfb/AllocationTable.h"

#include "compaction/cfb/CfbError.h"
#include "compaction/cfb/LittleEndian.h"

#include <algorithm>
#include <string>

namespace kelvamor::cfb {

AllocationTable::AllocationTable(SectorFile& file, const Header& header, Validation validation, SectorUsage& usage) {
    readDifat(file, header, validation, usage);
    readFat(file, validation, usage);
}

void AllocationTable::readDifat(SectorFile& file, const Header& header, Validation validation, SectorUsage& usage) {
    const std::uint32_t fatCount = header.fatSectorCount;
    // Each FAT sector is a sector of its own inside the file; a larger count cannot be true and
    // must not size anything.
    if (fatCount > file.sectorCount())
        throw CfbError::corrupt("Malformed DIFAT (" + std::to_string(fatCount) + " FAT sectors in a file of " +
                                std::to_string(file.sectorCount()) + " sectors)");
    fatSectors_.reserve(fatCount);

    const std::uint32_t inHeader = std::min(fatCount, HeaderDifatEntries);
    for (std::uint32_t i = 0; i < inHeader; ++i)
        fatSectors_.push_back(header.difat[i]);
    if (validation == Validation::Strict) {
        for (std::uint32_t i = inHeader; i < HeaderDifatEntries; ++i)
            if (header.difat[i] != FreeSector)
                throw CfbError::corrupt("Malformed DIFAT (header slot " + std::to_string(i) + " beyond the " +
                                        std::to_string(fatCount) + " FAT sectors holds " +
                                        sectorIdText(header.difat[i]) + ")");
    }

    const std::uint32_t perSector = file.sectorSize() / 4 - 1; // the last slot links to the next DIFAT sector
    // The number of DIFAT sectors needed is rounded up. With 512-byte sectors each holds 127 ids,
    // so 300 FAT sectors leave 191 after the header's 109 and need (191 + 126) / 127 = 2.
    const std::uint64_t needed =
        fatCount > HeaderDifatEntries ? (std::uint64_t{fatCount} - HeaderDifatEntries + perSector - 1) / perSector : 0;
    // Only Strict compares the header's DIFAT count. In either mode the walk follows the count
    // derived from the FAT sectors.
    if (validation == Validation::Strict && header.difatSectorCount != needed)
        throw CfbError::corrupt("Malformed DIFAT (header counts " + std::to_string(header.difatSectorCount) +
                                " DIFAT sectors, " + std::to_string(needed) + " needed for " +
                                std::to_string(fatCount) + " FAT sectors)");
    if (needed == 0) {
        if (validation == Validation::Strict && header.firstDifatSector != EndOfChain)
            throw CfbError::corrupt("Malformed DIFAT (no DIFAT sectors, but the chain starts at " +
                                    sectorIdText(header.firstDifatSector) + ")");
        return;
    }

    std::vector<std::uint8_t> sector(file.sectorSize());
    SectorId id = header.firstDifatSector;
    // The walk stops after exactly the needed sectors, which also bounds it on a looping chain.
    // Claiming each sector turns a sector listed twice into an error.
    for (std::uint64_t walked = 0; walked < needed; ++walked) {
        if (id > MaxRegularSector || !file.contains(id))
            throw CfbError::corrupt("Malformed DIFAT (DIFAT sector " + std::to_string(walked) + " of " +
                                    std::to_string(needed) + " is " + sectorIdText(id) + ", the file holds " +
                                    std::to_string(file.sectorCount()) + " sectors)");
        usage.claim(id, "the DIFAT");
        difatSectors_.push_back(id);
        file.readSector(id, sector, "DIFAT");
        for (std::uint32_t i = 0; i < perSector; ++i) {
            const SectorId entry = le::load32(sector.data() + 4 * i);
            // The last DIFAT sector is usually only partly used: slots after the FAT count are
            // skipped, and in strict mode they must be free.
            if (fatSectors_.size() < fatCount)
                fatSectors_.push_back(entry);
            else if (validation == Validation::Strict && entry != FreeSector)
                throw CfbError::corrupt("Malformed DIFAT (slot " + std::to_string(i) + " of DIFAT sector " +
                                        std::to_string(id) + " beyond the " + std::to_string(fatCount) +
                                        " FAT sectors holds " + sectorIdText(entry) + ")");
        }
        // The link in the last slot is read even after the final needed sector, so the chain's end
        // can be checked below.
        id = le::load32(sector.data() + 4 * perSector);
    }
    // Some writers end the DIFAT chain with a free marker instead of end-of-chain.
    const bool ended = id == EndOfChain || (validation == Validation::Permissive && id == FreeSector);
    if (!ended)
        throw CfbError::corrupt("Malformed DIFAT (chain goes on past its " + std::to_string(needed) + " sectors to " +
                                sectorIdText(id) + ")");
}

void AllocationTable::readFat(SectorFile& file, Validation validation, SectorUsage& usage) {
    const std::uint32_t perSector = file.sectorSize() / 4;
    const std::uint32_t kept = file.sectorCount();
    const std::size_t count = fatSectors_.size();
    for (std::size_t index = 0; index < count; ++index) {
        const SectorId id = fatSectors_[index];
        if (id > MaxRegularSector || !file.contains(id))
            throw CfbError::corrupt("Malformed FAT (FAT sector " + std::to_string(index) + " of " +
                                    std::to_string(count) + " is " + sectorIdText(id) + ", the file holds " +
                                    std::to_string(file.sectorCount()) + " sectors)");
        usage.claim(id, "the FAT");
        // A FAT sector cut off by the end of the file is refused here, before any batch read.
        if (file.available(id) < file.sectorSize())
            throw CfbError::corrupt("Malformed FAT (sector " + std::to_string(id) +
                                    " is cut short by the end of the file)");
    }
    // Entries for sectors past the end of the file are only read to be checked.
    const std::size_t needed =
        validation == Validation::Strict ? count : std::min<std::size_t>(count, (kept + perSector - 1) / perSector);
    // Permissive reads only the FAT sectors that cover existing sectors: 1000 sectors of 512 bytes
    // need (1000 + 127) / 128 = 8, even if the header lists 10. The reserve is likewise capped at
    // the file's sector count.
    next_.reserve(std::min<std::uint64_t>(std::uint64_t{perSector} * count, kept));
    // A large file has thousands of FAT sectors, which a document edited many times scatters over
    // the file: they are read together, in batches that keep the buffer small.
    const std::size_t batch = std::max<std::size_t>(1, (std::size_t{4} << 20) / file.sectorSize());
    // Each batch holds 4 MiB of sectors, at least one: 8192 sectors of 512 bytes, or 1024 of 4096.
    // The last batch may be shorter.
    std::vector<std::uint8_t> buffer;
    for (std::size_t index = 0; index < needed; index += batch) {
        const std::size_t n = std::min(batch, needed - index);
        buffer.resize(n * file.sectorSize());
        file.readSectors(std::span(fatSectors_).subspan(index, n), buffer, "FAT");
        for (std::size_t i = 0; i < n * perSector; ++i) {
            const SectorId entry = le::load32(buffer.data() + 4 * i);
            // Entries are kept only up to the file's sector count. The surplus of the last FAT
            // sector is dropped, and in strict mode it must be free.
            if (next_.size() < kept) {
                next_.push_back(entry);
            } else if (validation == Validation::Strict && entry != FreeSector) {
                throw CfbError::corrupt("Malformed FAT (entry " + std::to_string(index * perSector + i) +
                                        " for a sector past the end of the file holds " + sectorIdText(entry) + ")");
            }
        }
    }
}

void AllocationTable::checkUnreachedSectorsFree(const SectorUsage& usage, std::uint32_t sectorSize) const {
    // An id with no kept entry is not checked for its mark.
    for (const SectorId id : fatSectors_)
        if (id < next_.size() && next_[id] != FatSectorMark)
            throw CfbError::corrupt("Malformed FAT (FAT sector " + std::to_string(id) + " is marked " +
                                    sectorIdText(next_[id]) + ")");
    for (const SectorId id : difatSectors_)
        if (id < next_.size() && next_[id] != DifatSectorMark)
            throw CfbError::corrupt("Malformed FAT (DIFAT sector " + std::to_string(id) + " is marked " +
                                    sectorIdText(next_[id]) + ")");
    // The sector holding the byte-range lock offset stays allocated but unused in large files.
    const std::uint64_t rangeLockSector = RangeLockOffset / sectorSize - 1;
    // Any sector below both counts that no walk claimed must be free.
    for (std::uint32_t id = 0; id < usage.count() && id < next_.size(); ++id) {
        if (usage.isClaimed(id) || next_[id] == FreeSector)
            continue;
        if (id == rangeLockSector && next_[id] == EndOfChain)
            continue;
        throw CfbError::corrupt("Malformed FAT (sector " + std::to_string(id) + " is marked " +
                                sectorIdText(next_[id]) + " but no structure reaches it)");
    }
    // A FAT with fewer entries than the sectors usage counts is refused. For example, 2 FAT
    // sectors of 128 entries cover only 256 sectors of a 300-sector file.
    if (next_.size() < usage.count())
        throw CfbError::corrupt("Malformed FAT (it describes " + std::to_string(next_.size()) + " of the file's " +
                                std::to_string(usage.count()) + " sectors)");
}

} // namespace kelvamor::cfb
