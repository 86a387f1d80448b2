#pragma once

#include "compaction/cfb/ByteDevice.h"
#include "compaction/cfb/Constants.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace kelvamor::cfb {

// Sector-addressed reads over a device: sector n starts at (n + 1) * sector size, the header
// taking the place of sector -1. The last sector may be cut short by the end of the file; how
// many of its bytes are there is available() to ask.
class SectorFile {
public:
    SectorFile(ByteDevice& device, std::uint32_t sectorShift);

    std::uint32_t sectorSize() const { return sectorSize_; }
    std::uint32_t sectorShift() const { return sectorShift_; }
    std::uint64_t fileSize() const { return fileSize_; }
    // Sectors that start inside the file (the last one possibly partial).
    std::uint32_t sectorCount() const { return sectorCount_; }
    bool contains(SectorId id) const { return id < sectorCount_; }
    std::uint64_t offsetOf(SectorId id) const { return (static_cast<std::uint64_t>(id) + 1) << sectorShift_; }
    // Bytes of sector id that lie inside the file (sectorSize() for all but possibly the last).
    std::uint32_t available(SectorId id) const;

    // Reads one whole sector; throws CfbError when it lies past the end of the file or is cut short.
    // Raises a corrupt-file error unless sector id lies whole inside the file.
    void requireWholeSector(SectorId id, const char* what) const;
    void readSector(SectorId id, std::span<std::uint8_t> sector, const char* what);
    // Reads exactly data.size() bytes at a file offset; throws ReadFault when fewer are there.
    void readExact(std::uint64_t offset, std::span<std::uint8_t> data);
    // Reads whole sectors as readSector() does, ids[i] into the i-th sectorSize() bytes of out,
    // visiting them in file order a window at a time: a table whose sectors are scattered over a
    // file (as in a document edited many times) costs a few large reads rather than one per sector.
    void readSectors(std::span<const SectorId> ids, std::span<std::uint8_t> out, const char* what);

    // A window of readSectors() spans at most this much of the file, and no gap longer than
    // MaxGap between two of its sectors (the next sector starts a window of its own): reading a
    // gap that long from the system's cache costs about what one more read call costs.
    static constexpr std::uint64_t WindowSize = std::uint64_t{8} << 20;
    static constexpr std::uint64_t MaxGap = std::uint64_t{64} << 10;

    ByteDevice& device() { return device_; }

private:
    ByteDevice& device_;
    std::uint32_t sectorShift_;
    std::uint32_t sectorSize_;
    std::uint64_t fileSize_;
    std::uint32_t sectorCount_;
};

} // namespace kelvamor::cfb
