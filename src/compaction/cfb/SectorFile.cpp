/*
 * Reads whole sectors of a compound file from a ByteDevice, where sector n lies one sector further
 * into the file than its index because the header comes first. The constructor derives the sector
 * count from the file size. requireWholeSector() checks every id before any device read, so a bad
 * id throws before anything is read. readSectors() sorts the requested ids by file offset, groups
 * them into windows and reads each window once. readExact() underlies every read and loops until
 * the device has delivered all the bytes asked for.
 */
#include "compaction/cfb/SectorFile.h"

#include "compaction/cfb/CfbError.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace kelvamor::cfb {

SectorFile::SectorFile(ByteDevice& device, std::uint32_t sectorShift)
    : device_(device), sectorShift_(sectorShift), sectorSize_(1u << sectorShift), fileSize_(device.size()) {
    // Worked example with a shift of 9 (512-byte sectors) and a 1636-byte file: body is 1124,
    // count is (1124 + 511) >> 9 = 3, and sector 2 holds only 100 bytes. A file no larger than the
    // header has no sectors.
    const std::uint64_t body = fileSize_ > sectorSize_ ? fileSize_ - sectorSize_ : 0;
    const std::uint64_t count = (body + sectorSize_ - 1) >> sectorShift_;
    // Ids above MaxRegularSector are markers, so no file can address more sectors than that.
    sectorCount_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, std::uint64_t{MaxRegularSector} + 1));
}

// Because contains() holds, id * sectorSize_ is below the body size, so offsetOf(id) is below
// fileSize_ and the subtraction cannot wrap. An id outside the file has 0 bytes.
std::uint32_t SectorFile::available(SectorId id) const {
    if (!contains(id))
        return 0;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(sectorSize_, fileSize_ - offsetOf(id)));
}

// There are two distinct failures: the sector starts past the last sector, or it starts inside the
// file but the file ends before the sector does.
void SectorFile::requireWholeSector(SectorId id, const char* what) const {
    if (!contains(id))
        throw CfbError::corrupt(std::string("Malformed ") + what + " (sector " + std::to_string(id) +
                                " lies past the end of the file, which holds " + std::to_string(sectorCount_) +
                                " sectors)");
    if (available(id) < sectorSize_)
        throw CfbError::corrupt(std::string("Malformed ") + what + " (sector " + std::to_string(id) +
                                " is cut short by the end of the file: " + std::to_string(available(id)) + " of " +
                                std::to_string(sectorSize_) + " bytes)");
}

void SectorFile::readSector(SectorId id, std::span<std::uint8_t> sector, const char* what) {
    requireWholeSector(id, what);
    // The caller's span must hold at least sectorSize_ bytes; only the first sectorSize_ of them
    // are filled.
    readExact(offsetOf(id), sector.first(sectorSize_));
}

void SectorFile::readSectors(std::span<const SectorId> ids, std::span<std::uint8_t> out, const char* what) {
    if (out.size() != ids.size() * std::size_t{sectorSize_})
        throw CfbError(result::InvalidFunction, "Sector reads need a sector's room per sector");
    // The positions in order are sorted by id. Since offsetOf() grows with id, this is also file
    // order. Each sector is still copied back to the caller's slot given by its original index.
    std::vector<std::size_t> order(ids.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return ids[a] < ids[b]; });
    // Every id is validated before the first read, so a bad id throws with nothing read. A
    // repeated id is allowed and is copied from the same window.
    for (const SectorId id : ids)
        requireWholeSector(id, what);
    std::vector<std::uint8_t> window;
    // Worked example with 512-byte sectors: ids 10 and 20 lie at offsets 5632 and 10752. The gap
    // of 4608 is under MaxGap, so both come from one 5632-byte read. Ids 10 and 300 (offset
    // 154112) go past end + MaxGap and take two reads.
    for (std::size_t first = 0; first < order.size();) {
        const std::uint64_t start = offsetOf(ids[order[first]]);
        std::uint64_t end = start + sectorSize_;
        std::size_t last = first + 1;
        for (; last < order.size(); ++last) {
            const std::uint64_t at = offsetOf(ids[order[last]]);
            if (at + sectorSize_ - start > WindowSize || at > end + MaxGap)
                break;
            end = std::max(end, at + sectorSize_);
        }
        // The window buffer is reused across groups; it is resized to the span from the first
        // sector's start to the furthest sector end, gaps included.
        window.resize(static_cast<std::size_t>(end - start));
        readExact(start, window);
        // Each sector's bytes are found at its offset minus the window start, and copied to
        // position order[i] of out.
        for (std::size_t i = first; i < last; ++i)
            std::copy_n(window.begin() + static_cast<std::ptrdiff_t>(offsetOf(ids[order[i]]) - start), sectorSize_,
                        out.begin() + static_cast<std::ptrdiff_t>(order[i] * sectorSize_));
        first = last;
    }
}

// A device may return fewer bytes than asked for, so the loop continues from where the last read
// stopped. Only a read returning 0 bytes counts as a fault.
void SectorFile::readExact(std::uint64_t offset, std::span<std::uint8_t> data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const std::size_t n = device_.readAt(offset + done, data.subspan(done));
        if (n == 0)
            throw CfbError(result::ReadFault, "Read fault (" + std::to_string(data.size() - done) +
                                                  " bytes missing at file offset " + std::to_string(offset + done) +
                                                  ")");
        done += n;
    }
}

} // namespace kelvamor::cfb
