#pragma once

#include "compaction/cfb/AllocationTable.h"
#include "compaction/cfb/DirectoryEntry.h"
#include "compaction/cfb/Header.h"
#include "compaction/cfb/SectorFile.h"
#include "compaction/cfb/SectorUsage.h"
#include "compaction/cfb/Validation.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kelvamor::cfb {

// The directory: the 128-byte entries of the directory sector chain, kept as stored (they are as
// large as the directory itself) and decoded on demand. What the entries mean together is the
// business of DirectoryTree.
class Directory {
public:
    Directory(SectorFile& file, const AllocationTable& fat, SectorUsage& usage, const Header& header,
              Validation validation);

    std::uint32_t entryCount() const { return static_cast<std::uint32_t>(bytes_.size() / DirectoryEntrySize); }
    std::span<const std::uint8_t, DirectoryEntrySize> raw(EntryId id) const;
    DirectoryEntry entry(EntryId id) const { return DirectoryEntry::decode(raw(id)); }
    std::uint32_t sectorCount() const { return sectorCount_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::uint32_t sectorCount_ = 0;
};

} // namespace kelvamor::cfb
