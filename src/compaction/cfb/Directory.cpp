/*
 * Reads the whole directory sector chain into one buffer at construction and serves each 128-byte
 * entry by id as a view into it. The constructor checks the header's directory sector count in
 * Strict mode and follows the FAT chain from firstDirectorySector. It then reads those sectors in
 * chain order and rejects a directory whose entries could not all get an id.
 */
#include "compaction/cfb/Directory.h"

#include "compaction/cfb/CfbError.h"

#include <string>
#include <vector>

namespace kelvamor::cfb {

Directory::Directory(SectorFile& file, const AllocationTable& fat, SectorUsage& usage, const Header& header,
                     Validation validation) {
    // Starts from a chain bound with a first value of 1 and ChainLength's default max; only Strict
    // version 4 ties the chain to the header's count.
    ChainLength length{1, ChainLength{}.max};
    if (validation == Validation::Strict) {
        if (header.majorVersion == 3 && header.directorySectorCount != 0)
            throw CfbError::corrupt("Malformed directory (version 3 header counts " +
                                    std::to_string(header.directorySectorCount) + " directory sectors, not 0)");
        if (header.majorVersion == 4)
            length = ChainLength::exactly(header.directorySectorCount);
    }
    const std::uint32_t sectorSize = file.sectorSize();
    std::vector<SectorId> sectors;
    walkChain(fat.entries(), usage, header.firstDirectorySector, length, validation, "the directory",
              [&](SectorId id, std::uint64_t) { sectors.push_back(id); });
    bytes_.resize(sectors.size() * std::size_t{sectorSize});
    file.readSectors(sectors, bytes_, "directory");
    sectorCount_ = static_cast<std::uint32_t>(bytes_.size() / sectorSize);
    // With 512-byte sectors, each sector holds 4 entries.
    if (bytes_.size() / DirectoryEntrySize > std::uint64_t{MaxRegularEntry} + 1)
        throw CfbError::corrupt("Malformed directory (" + std::to_string(bytes_.size() / DirectoryEntrySize) +
                                " entries, more than entry ids can address)");
}

// No bounds check: callers keep id below entryCount().
std::span<const std::uint8_t, DirectoryEntrySize> Directory::raw(EntryId id) const {
    return std::span<const std::uint8_t, DirectoryEntrySize>(bytes_.data() + std::size_t{id} * DirectoryEntrySize,
                                                             DirectoryEntrySize);
}

} // namespace kelvamor::cfb
