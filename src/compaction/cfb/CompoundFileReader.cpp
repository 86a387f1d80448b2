#include "compaction/cfb/CompoundFileReader.h"

#include "compaction/cfb/AllocationTable.h"
#include "compaction/cfb/CfbError.h"
#include "compaction/cfb/Directory.h"
#include "compaction/cfb/DirectoryTree.h"
#include "compaction/cfb/MiniAllocationTable.h"
#include "compaction/cfb/SectorFile.h"
#include "compaction/cfb/SectorUsage.h"
#include "compaction/cfb/StreamChainReader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>

namespace kelvamor::cfb {

namespace {

std::string text(std::uint64_t n) {
    return std::to_string(n);
}

Header readHeader(ByteDevice& device, Validation validation) {
    std::array<std::uint8_t, HeaderSize> bytes{};
    std::size_t got = 0;
    while (got < bytes.size()) {
        const std::size_t n = device.readAt(got, std::span<std::uint8_t>(bytes).subspan(got));
        if (n == 0)
            break;
        got += n;
    }
    if (got < Signature.size() || !std::equal(Signature.begin(), Signature.end(), bytes.begin()))
        throw CfbError::invalidHeader("Invalid header (signature missing)");
    if (got < bytes.size())
        throw CfbError::invalidHeader("Invalid header (the file holds " + text(got) + " of the header's " +
                                      text(HeaderSize) + " bytes)");
    const Header header = Header::decode(bytes);
    if (validation == Validation::Strict) {
        if (header.minorVersion != MinorVersion)
            throw CfbError::invalidHeader("Invalid header (minor version " + hexText(header.minorVersion, 4) +
                                          ", not " + hexText(MinorVersion, 4) + ")");
        const auto reserved = std::span<const std::uint8_t>(bytes).subspan(header_offset::Reserved, 6);
        if (std::any_of(reserved.begin(), reserved.end(), [](std::uint8_t b) { return b != 0; }))
            throw CfbError::invalidHeader("Invalid header (reserved bytes at offset 34 are not zero)");
        if (header.transactionSignature != 0)
            throw CfbError::invalidHeader("Invalid header (transaction signature " + text(header.transactionSignature) +
                                          ")");
    }
    return header;
}

// Where a reachable stream's bytes are: validated once, at open.
struct StreamLocation {
    SectorId start = EndOfChain;
    std::uint64_t size = 0;
    bool inMiniStream = false;
    bool reachable = false;
};

} // namespace

struct CompoundFileReader::State {
    State(ByteDevice& device, Validation validation)
        : validation(validation), header(readHeader(device, validation)), file(device, header.sectorShift),
          usage(file.sectorCount(), "FAT"), fat(file, header, validation, usage),
          directory(file, fat, usage, header, validation), tree(directory, validation) {
        locateStreams();
        if (validation == Validation::Strict) {
            openMiniStream(); // its chains are checked even when no stream uses them
            fat.checkUnreachedSectorsFree(usage, file.sectorSize());
            if (miniFat)
                miniFat->checkUnreachedSectorsFree();
        }
        fillSizes(tree.root());
    }

    std::uint64_t sizeOf(const DirectoryEntry& entry) const {
        // Version 3 readers use only the low half: writers have left junk in the high one.
        if (header.majorVersion == 3) {
            const std::uint32_t high = static_cast<std::uint32_t>(entry.streamSize >> 32);
            const std::uint64_t low = entry.streamSize & 0xFFFFFFFFu;
            if (validation == Validation::Strict && (high != 0 || low > Version3MaxStreamSize))
                throw CfbError::corrupt("Malformed directory (version 3 stream size 0x" + hex(entry.streamSize) +
                                        " exceeds 2 GiB)");
            return low;
        }
        return entry.streamSize;
    }

    static std::string hex(std::uint64_t v) {
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, "%016llX", static_cast<unsigned long long>(v));
        return buffer;
    }

    void openMiniStream() {
        if (miniFat)
            return;
        const DirectoryEntry rootEntry = directory.entry(RootEntryId);
        miniFat.emplace(file, fat, usage, header, rootEntry.startSector, sizeOf(rootEntry), validation);
    }

    void locateStreams() {
        locations.assign(directory.entryCount(), StreamLocation{});
        const std::uint64_t fileCapacity = std::uint64_t{file.sectorCount()} * file.sectorSize();
        for (const EntryId id : tree.streams()) {
            const DirectoryEntry entry = directory.entry(id);
            StreamLocation& where = locations[id];
            where.start = entry.startSector;
            where.size = sizeOf(entry);
            where.inMiniStream = where.size < header.miniStreamCutoff;
            where.reachable = true;
            if (where.size == 0)
                continue; // an empty stream owns no sector, whatever its start says
            const std::string owner = "stream entry " + text(id);
            if (!where.inMiniStream) {
                if (where.size > fileCapacity)
                    throw CfbError::corrupt("Malformed directory (" + owner + " of " + text(where.size) +
                                            " bytes cannot fit in a file of " + text(file.sectorCount()) + " sectors)");
                const std::uint32_t sectorSize = file.sectorSize();
                const std::uint64_t sectors = (where.size + sectorSize - 1) / sectorSize;
                walkChain(fat.entries(), usage, where.start, ChainLength::exactly(sectors), validation, owner,
                          [&](SectorId sector, std::uint64_t index) {
                              const std::uint64_t needed =
                                  std::min<std::uint64_t>(sectorSize, where.size - index * sectorSize);
                              if (file.available(sector) < needed)
                                  throw CfbError::corrupt("Malformed FAT (" + owner + " needs sector " + text(sector) +
                                                          ", which the end of the file cuts short)");
                          });
                continue;
            }
            openMiniStream();
            const std::uint64_t miniSectors = (where.size + MiniSectorSize - 1) / MiniSectorSize;
            if (miniSectors > miniFat->miniSectorCount())
                throw CfbError::corrupt("Malformed directory (" + owner + " of " + text(where.size) +
                                        " bytes cannot fit in a mini stream of " + text(miniFat->miniStreamSize()) +
                                        " bytes)");
            walkChain(miniFat->entries(), miniFat->usage(), where.start, ChainLength::exactly(miniSectors), validation,
                      owner, [&](SectorId mini, std::uint64_t index) {
                          const std::uint64_t needed =
                              std::min<std::uint64_t>(MiniSectorSize, where.size - index * MiniSectorSize);
                          if (std::uint64_t{mini} * MiniSectorSize + needed > miniFat->miniStreamSize())
                              throw CfbError::corrupt("Malformed MiniFAT (" + owner + " needs mini sector " +
                                                      text(mini) + ", past the end of the mini stream)");
                      });
        }
    }

    void fillSizes(TreeNode& node) {
        // Iterative: the tree's depth is bounded, but there is no need to spend stack on it.
        std::vector<TreeNode*> pending{&node};
        while (!pending.empty()) {
            TreeNode* current = pending.back();
            pending.pop_back();
            if (current->type == ObjectType::Stream)
                current->size = locations[current->sourceEntry].size;
            for (TreeNode& child : current->children)
                pending.push_back(&child);
        }
    }

    Validation validation;
    Header header;
    SectorFile file;
    SectorUsage usage;
    AllocationTable fat;
    Directory directory;
    DirectoryTree tree;
    std::optional<MiniAllocationTable> miniFat;
    std::vector<StreamLocation> locations;
};

CompoundFileReader::CompoundFileReader(ByteDevice& device, Validation validation)
    : state_(std::make_unique<State>(device, validation)) {}

CompoundFileReader::~CompoundFileReader() = default;

const Header& CompoundFileReader::header() const {
    return state_->header;
}

const TreeNode& CompoundFileReader::root() const {
    return state_->tree.root();
}

std::unique_ptr<StreamReader> CompoundFileReader::openStream(const TreeNode& stream) {
    State& s = *state_;
    if (stream.type != ObjectType::Stream || stream.sourceEntry >= s.locations.size())
        throw CfbError(result::InvalidFunction, "Not a stream of this file (entry " + text(stream.sourceEntry) + ")");
    const StreamLocation& where = s.locations[stream.sourceEntry];
    if (!where.reachable)
        throw CfbError(result::InvalidFunction, "Not a stream of this file (entry " + text(stream.sourceEntry) + ")");
    if (where.size == 0 || !where.inMiniStream)
        return std::make_unique<RegularStreamReader>(s.file, s.fat, where.start, where.size);
    return std::make_unique<MiniStreamReader>(s.file, *s.miniFat, where.start, where.size);
}

} // namespace kelvamor::cfb
