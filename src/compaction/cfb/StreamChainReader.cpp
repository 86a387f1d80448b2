/*
 * Sequential readers over one stream's sector chain. RegularStreamReader::advance() extends a run
 * across sector ids that are consecutive in both the FAT and the file, and moves over the run in
 * one stretch. It reads the bytes for read() or only notes where they lie for skip(), so
 * lastOrigin() can report where the device holds them. MiniStreamReader::read() does the same over
 * mini sectors: it reads from the file when the run is contiguous there, or copies from the held
 * mini stream. Both readers follow links with follow(), which fails on any marker or out-of-range
 * link.
 */
#include "compaction/cfb/StreamChainReader.h"

#include "compaction/cfb/CfbError.h"

#include <algorithm>
#include <string>

namespace kelvamor::cfb {

namespace {

// Follows one link of a validated chain; a link out of range means the tables changed.
template <typename Table> SectorId follow(const Table& table, SectorId id, std::size_t count, const char* name) {
    // An id beyond the table yields FreeSector, and any marker, end-of-chain included, fails the
    // check. Callers follow a link only while bytes remain, so reaching the chain's end at that
    // point means the chain is too short.
    const SectorId next = id < count ? table.next(id) : FreeSector;
    if (next > MaxRegularSector || next >= count)
        throw CfbError::corrupt(std::string("Malformed ") + name + " (stream chain breaks at sector " +
                                std::to_string(id) + " while reading)");
    return next;
}

} // namespace

RegularStreamReader::RegularStreamReader(SectorFile& file, const AllocationTable& fat, SectorId start,
                                         std::uint64_t size)
    : file_(file), fat_(fat), sector_(start), remaining_(size) {}

std::size_t RegularStreamReader::read(std::span<std::uint8_t> data) {
    return advance(data.size(), &data);
}

std::size_t RegularStreamReader::skip(std::size_t count) {
    return advance(count, nullptr);
}

std::size_t RegularStreamReader::advance(std::uint64_t wanted, std::span<std::uint8_t>* data) {
    // lastOffset_ is cleared first, so an empty call or a throw leaves no stale origin behind.
    lastOffset_.reset();
    if (remaining_ == 0 || wanted == 0)
        return 0;
    const std::uint32_t sectorSize = file_.sectorSize();
    const std::size_t count = fat_.entries().size();
    if (sector_ >= count || !file_.contains(sector_))
        throw CfbError::corrupt("Malformed FAT (stream chain reaches sector " + std::to_string(sector_) +
                                " while reading)");
    const std::uint64_t want = std::min<std::uint64_t>(wanted, remaining_);

    // Grow the run over consecutive sector ids as far as the request reaches.
    SectorId last = sector_;
    // The run starts with the bytes left in the current sector.
    std::uint64_t run = sectorSize - offsetInSector_;
    // Worked example with 512-byte sectors, offsetInSector_ 100, a request for 2000 bytes, and the
    // chain 7→8→9→20: run grows 412, 924, 1436, then stops because 9 does not link to 10. n is
    // 1436.
    while (run < want && fat_.next(last) == last + 1 && last + 1 < count && file_.contains(last + 1)) {
        ++last;
        run += sectorSize;
    }
    const std::size_t n = static_cast<std::size_t>(std::min(run, want));
    const std::uint64_t offset = file_.offsetOf(sector_) + offsetInSector_;
    if (data)
        file_.readExact(offset, data->first(n));
    lastOffset_ = offset;
    remaining_ -= n;

    const std::uint64_t consumed = offsetInSector_ + n;
    const std::uint64_t wholeSectors = consumed / sectorSize;
    offsetInSector_ = static_cast<std::uint32_t>(consumed % sectorSize);
    // Continuing the example: consumed is 1536, so wholeSectors is 3. The last finished sector is
    // sector_ + 2 = 9, whose link gives 20. The link is followed only while bytes remain, so the
    // sector after a stream's last sector is never looked up.
    if (wholeSectors > 0 && remaining_ > 0)
        sector_ = follow(fat_, static_cast<SectorId>(sector_ + wholeSectors - 1), count, "FAT");
    return n;
}

// The origin is the device and offset of the last stretch moved over, whether it was read or
// skipped.
std::optional<StreamReader::Origin> RegularStreamReader::lastOrigin() const {
    if (!lastOffset_)
        return std::nullopt;
    return Origin{&file_.device(), *lastOffset_};
}

MiniStreamReader::MiniStreamReader(SectorFile& file, const MiniAllocationTable& miniFat, SectorId start,
                                   std::uint64_t size, std::span<const std::uint8_t> held)
    : file_(file), held_(held), miniFat_(miniFat), sector_(start), remaining_(size) {}

std::size_t MiniStreamReader::read(std::span<std::uint8_t> data) {
    if (remaining_ == 0 || data.empty())
        return 0;
    // A usable mini sector id needs both a MiniFAT entry and room in the mini stream, so the
    // smaller of the two counts bounds it.
    const std::size_t count = std::min<std::size_t>(miniFat_.entries().size(), miniFat_.miniSectorCount());
    if (sector_ >= count)
        throw CfbError::corrupt("Malformed MiniFAT (stream chain reaches mini sector " + std::to_string(sector_) +
                                " while reading)");
    const std::uint64_t want = std::min<std::uint64_t>(data.size(), remaining_);

    // Mini sectors that follow each other in the chain and in the file (or in the mini stream, when
    // it is held) make one read.
    const bool held = !held_.empty();
    SectorId last = sector_;
    std::uint64_t run = MiniSectorSize - offsetInSector_;
    // Consecutive ids are contiguous in the held buffer. In the file they are contiguous only
    // while their offsets stay adjacent, which the fileOffsetOf() comparison tests.
    while (run < want && miniFat_.next(last) == last + 1 && last + 1 < count &&
           (held || miniFat_.fileOffsetOf(last + 1) == miniFat_.fileOffsetOf(last) + MiniSectorSize)) {
        ++last;
        run += MiniSectorSize;
    }
    const std::size_t n = static_cast<std::size_t>(std::min(run, want));
    if (held) {
        // In the held buffer, mini sector k starts at k × MiniSectorSize.
        const std::uint64_t start = std::uint64_t{sector_} * MiniSectorSize + offsetInSector_;
        if (start + n > held_.size())
            throw CfbError::corrupt("Malformed MiniFAT (stream chain reaches past the end of the mini stream at mini "
                                    "sector " +
                                    std::to_string(last) + ")");
        std::copy_n(held_.begin() + static_cast<std::ptrdiff_t>(start), n, data.begin());
    } else {
        file_.readExact(miniFat_.fileOffsetOf(sector_) + offsetInSector_, data.first(n));
    }
    remaining_ -= n;

    // Step over the mini sectors this read finished, one link at a time (they need not be
    // consecutive ids when the run ended at a sector boundary of the mini stream).
    std::uint64_t consumed = offsetInSector_ + n;
    // For example, if offsetInSector_ + n equals three mini sectors, three links are followed one
    // by one, provided bytes remain.
    while (consumed >= MiniSectorSize && remaining_ > 0) {
        sector_ = follow(miniFat_, sector_, count, "MiniFAT");
        consumed -= MiniSectorSize;
    }
    // When the stream ends, the loop stops with consumed possibly still at or above
    // MiniSectorSize. The modulo keeps the offset within a sector.
    offsetInSector_ = static_cast<std::uint32_t>(consumed % MiniSectorSize);
    return n;
}

} // namespace kelvamor::cfb
