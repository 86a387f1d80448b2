/*
 * Reads a compound file from a byte device and checks its whole structure once, in the
 * constructor: header, sector file, FAT, directory, storage tree, every reachable stream's chain
 * and, under strict validation, the mini stream and the freedom of unreached sectors. The State
 * members are built in declaration order, each standing on those before it. locateStreams records,
 * per directory entry, where a stream's bytes start, how long it is and whether it lives in the
 * mini stream. openStream, extentsOf and miniStreamExtents then work only from those records. The
 * mini stream can be held in memory once, either read by the first small-stream reader or handed
 * in through holdMiniStream, with a shared once_flag deciding which of the two fills it.
 */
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
#include <mutex>
#include <optional>
#include <string>

namespace kelvamor::cfb {

namespace {

Header readHeader(ByteDevice& device, Validation validation) {
    std::array<std::uint8_t, HeaderSize> bytes{};
    std::size_t got = 0;
    // readAt may return fewer bytes than asked, so reading goes on until the header is full or a
    // read returns 0 at the file's end.
    while (got < bytes.size()) {
        const std::size_t n = device.readAt(got, std::span<std::uint8_t>(bytes).subspan(got));
        if (n == 0)
            break;
        got += n;
    }
    // The signature is checked before the length, so a short file of other content is reported as
    // lacking the signature rather than as a cut-short header.
    if (got < Signature.size() || !std::equal(Signature.begin(), Signature.end(), bytes.begin()))
        throw CfbError::invalidHeader("Invalid header (signature missing)");
    if (got < bytes.size())
        throw CfbError::invalidHeader("Invalid header (the file holds " + std::to_string(got) + " of the header's " +
                                      std::to_string(HeaderSize) + " bytes)");
    const Header header = Header::decode(bytes);
    // Only strict validation rejects another minor version, nonzero reserved bytes or a nonzero
    // transaction signature; permissive reading accepts all three.
    if (validation == Validation::Strict) {
        if (header.minorVersion != MinorVersion)
            throw CfbError::invalidHeader("Invalid header (minor version " + hexText(header.minorVersion, 4) +
                                          ", not " + hexText(MinorVersion, 4) + ")");
        const auto reserved = std::span<const std::uint8_t>(bytes).subspan(header_offset::Reserved, 6);
        if (std::any_of(reserved.begin(), reserved.end(), [](std::uint8_t b) { return b != 0; }))
            throw CfbError::invalidHeader("Invalid header (reserved bytes at offset 34 are not zero)");
        if (header.transactionSignature != 0)
            throw CfbError::invalidHeader("Invalid header (transaction signature " +
                                          std::to_string(header.transactionSignature) + ")");
    }
    return header;
}

// A mini stream up to this size is read whole, in file order, by the first reader of a small stream:
// its sectors lie scattered over a fragmented file, and a small stream would cost a read or more
// of its own.
constexpr std::uint64_t MaxHeldMiniStream = std::uint64_t{8} << 20;

} // namespace

// The constructor's initializer list depends on the member declaration order below: file needs
// header.sectorShift, fat needs file and usage, directory needs fat, tree needs directory.
// Reordering the declarations would hand a member one that is not yet built.
struct CompoundFileReader::State {
    // Where a reachable stream's bytes are: validated once, at open. A member of State rather than
    // of the anonymous namespace: State has linkage, and GCC rejects its use of such a type
    // (-Wsubobject-linkage) once this file is included in a unity build's source.
    struct StreamLocation {
        SectorId start = EndOfChain;
        std::uint64_t size = 0;
        // Decided by the header's cutoff, so a zero-size stream is marked as mini too; openStream
        // and extentsOf test the size first.
        bool inMiniStream = false;
        // Set only for entries the tree lists as streams; every other slot keeps false, which
        // openStream and extentsOf reject.
        bool reachable = false;
    };

    State(ByteDevice& device, Validation validation)
        : validation(validation), header(readHeader(device, validation)), file(device, header.sectorShift),
          usage(file.sectorCount(), "FAT"), fat(file, header, validation, usage),
          directory(file, fat, usage, header, validation), tree(directory, validation) {
        // The stream chains are walked against usage before the strict checks ask usage which
        // sectors no chain reached.
        locateStreams();
        if (validation == Validation::Strict) {
            openMiniStream(); // its chains are checked even when no stream uses them
            fat.checkUnreachedSectorsFree(usage, file.sectorSize());
            if (miniFat)
                miniFat->checkUnreachedSectorsFree();
        }
        // Runs last, once locations holds the checked sizes.
        fillSizes(tree.root());
    }

    std::uint64_t sizeOf(const DirectoryEntry& entry) const {
        // Version 3 readers use only the low half: writers have left junk in the high one.
        if (header.majorVersion == 3) {
            // Example: a version 3 size of 0x0000000100000200 reads as 0x200 when permissive;
            // strict throws because the high half is 1.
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
        // Sixteen zero-padded hex digits plus the terminator fit in the 24-byte buffer.
        std::snprintf(buffer, sizeof buffer, "%016llX", static_cast<unsigned long long>(v));
        return buffer;
    }

    void openMiniStream() {
        // Reached from the constructor under strict validation and from locateStreams for the
        // first nonempty small stream; the table is built only once. The root entry's start and
        // size describe the mini stream.
        if (miniFat)
            return;
        const DirectoryEntry rootEntry = directory.entry(RootEntryId);
        miniFat.emplace(file, fat, usage, header, rootEntry.startSector, sizeOf(rootEntry), validation);
    }

    void locateStreams() {
        locations.assign(directory.entryCount(), StreamLocation{});
        // Example: 10 sectors of 512 bytes give 5120, so a regular stream of 6000 bytes throws
        // before its chain is walked.
        const std::uint64_t fileCapacity = std::uint64_t{file.sectorCount()} * file.sectorSize();
        for (const EntryId id : tree.streams()) {
            const DirectoryEntry entry = directory.entry(id);
            StreamLocation& where = locations[id];
            where.start = entry.startSector;
            where.size = sizeOf(entry);
            where.inMiniStream = where.size < header.miniStreamCutoff;
            where.reachable = true;
            // The entry stays reachable, and openStream serves it with an empty regular reader.
            if (where.size == 0)
                continue; // an empty stream owns no sector, whatever its start says
            const std::string owner = "stream entry " + std::to_string(id);
            if (!where.inMiniStream) {
                if (where.size > fileCapacity)
                    throw CfbError::corrupt("Malformed directory (" + owner + " of " + std::to_string(where.size) +
                                            " bytes cannot fit in a file of " + std::to_string(file.sectorCount()) +
                                            " sectors)");
                const std::uint32_t sectorSize = file.sectorSize();
                // Rounds up: 1000 bytes in 512-byte sectors need 2, and the chain must have
                // exactly that length.
                const std::uint64_t sectors = (where.size + sectorSize - 1) / sectorSize;
                walkChain(fat.entries(), usage, where.start, ChainLength::exactly(sectors), validation, owner,
                          [&](SectorId sector, std::uint64_t index) {
                              // Only the bytes the stream uses must be present: for 1000 bytes,
                              // sector index 1 needs 488, so a file ending after those bytes still
                              // passes.
                              const std::uint64_t needed =
                                  std::min<std::uint64_t>(sectorSize, where.size - index * sectorSize);
                              if (file.available(sector) < needed)
                                  throw CfbError::corrupt("Malformed FAT (" + owner + " needs sector " +
                                                          std::to_string(sector) +
                                                          ", which the end of the file cuts short)");
                          });
                continue;
            }
            // The mini FAT is built on the first nonempty small stream, so a file without one
            // never needs it when permissive.
            openMiniStream();
            const std::uint64_t miniSectors = (where.size + MiniSectorSize - 1) / MiniSectorSize;
            if (miniSectors > miniFat->miniSectorCount())
                throw CfbError::corrupt("Malformed directory (" + owner + " of " + std::to_string(where.size) +
                                        " bytes cannot fit in a mini stream of " +
                                        std::to_string(miniFat->miniStreamSize()) + " bytes)");
            walkChain(miniFat->entries(), miniFat->usage(), where.start, ChainLength::exactly(miniSectors), validation,
                      owner, [&](SectorId mini, std::uint64_t index) {
                          const std::uint64_t needed =
                              std::min<std::uint64_t>(MiniSectorSize, where.size - index * MiniSectorSize);
                          // The mini sector's used bytes must end within the mini stream's size,
                          // not merely its sector count.
                          if (std::uint64_t{mini} * MiniSectorSize + needed > miniFat->miniStreamSize())
                              throw CfbError::corrupt("Malformed MiniFAT (" + owner + " needs mini sector " +
                                                      std::to_string(mini) + ", past the end of the mini stream)");
                      });
        }
    }

    void fillSizes(TreeNode& node) {
        // Iterative: the tree's depth is bounded, but there is no need to spend stack on it.
        std::vector<TreeNode*> pending{&node};
        // Nodes are independent of each other, so the order a stack visits them in does not
        // matter.
        while (!pending.empty()) {
            TreeNode* current = pending.back();
            pending.pop_back();
            // Only streams take a size from locations; storages and the root keep theirs.
            if (current->type == ObjectType::Stream)
                current->size = locations[current->sourceEntry].size;
            for (TreeNode& child : current->children)
                pending.push_back(&child);
        }
    }

    // Whether the mini stream is to be held in memory: not too large, and in whole sectors.
    bool holdsMiniStream() const {
        if (!miniFat || miniFat->miniStreamSize() == 0 || miniFat->miniStreamSize() > MaxHeldMiniStream)
            return false;
        // A file may end inside the mini stream's last sector: such a one is read piece by piece.
        const std::vector<SectorId>& sectors = miniFat->streamSectors();
        // A file that ends inside any mini stream sector makes the whole mini stream be read piece
        // by piece instead.
        return std::all_of(sectors.begin(), sectors.end(),
                           [&](SectorId id) { return file.available(id) == file.sectorSize(); });
    }

    // The whole mini stream in memory, given by a reader of the whole file or else read once by the
    // first reader of a small stream; empty where it is not held. Written under heldOnce only.
    std::span<const std::uint8_t> heldMiniStream() {
        // Whichever runs first, this or holdMiniStream, fills heldMini; the other does nothing.
        // When the mini stream is not held, the flag is spent all the same and the span stays
        // empty.
        std::call_once(heldOnce, [&] {
            if (!holdsMiniStream())
                return;
            const std::vector<SectorId>& sectors = miniFat->streamSectors();
            // Whole sectors are read and then trimmed: 3 sectors of 512 bytes give 1536, cut to a
            // mini stream of 1300.
            std::vector<std::uint8_t> bytes(sectors.size() * std::size_t{file.sectorSize()});
            file.readSectors(sectors, bytes, "mini stream");
            bytes.resize(static_cast<std::size_t>(miniFat->miniStreamSize()));
            heldMini = std::move(bytes);
        });
        return heldMini;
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
    // Guards the single write of heldMini, which several readers may reach at once.
    std::once_flag heldOnce;
    std::vector<std::uint8_t> heldMini;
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
        throw CfbError(result::InvalidFunction,
                       "Not a stream of this file (entry " + std::to_string(stream.sourceEntry) + ")");
    const State::StreamLocation& where = s.locations[stream.sourceEntry];
    if (!where.reachable)
        throw CfbError(result::InvalidFunction,
                       "Not a stream of this file (entry " + std::to_string(stream.sourceEntry) + ")");
    // miniFat exists only once a nonempty small stream or strict validation asked for it, so an
    // empty stream goes to the regular reader.
    if (where.size == 0 || !where.inMiniStream)
        return std::make_unique<RegularStreamReader>(s.file, s.fat, where.start, where.size);
    // The first small stream opened triggers the read of the held mini stream.
    return std::make_unique<MiniStreamReader>(s.file, *s.miniFat, where.start, where.size, s.heldMiniStream());
}

std::vector<CompoundFileReader::Extent> CompoundFileReader::extentsOf(const TreeNode& stream, std::size_t limit) const {
    const State& s = *state_;
    if (stream.type != ObjectType::Stream || stream.sourceEntry >= s.locations.size() ||
        !s.locations[stream.sourceEntry].reachable)
        throw CfbError(result::InvalidFunction,
                       "Not a stream of this file (entry " + std::to_string(stream.sourceEntry) + ")");
    const State::StreamLocation& where = s.locations[stream.sourceEntry];
    std::vector<Extent> extents;
    if (where.size == 0 || where.inMiniStream)
        return extents;
    // The chain was walked and checked at open; the links are range-checked again all the same.
    const std::uint32_t sectorSize = s.file.sectorSize();
    const std::vector<SectorId>& next = s.fat.entries();
    std::uint64_t remaining = where.size;
    SectorId id = where.start;
    while (remaining > 0) {
        // A link outside the table or the file ends the walk with an error instead of an
        // out-of-range index.
        if (id >= next.size() || !s.file.contains(id))
            throw CfbError::corrupt("Malformed FAT (stream chain reaches sector " + std::to_string(id) +
                                    " while reading)");
        // Only the last sector is cut: 1000 bytes give lengths 512, then 488.
        const std::uint64_t length = std::min<std::uint64_t>(sectorSize, remaining);
        const std::uint64_t offset = s.file.offsetOf(id);
        // Sectors that follow each other on the device merge: sectors 5, 6 and 7 of 512 bytes
        // become one extent of 1536.
        if (!extents.empty() && extents.back().offset + extents.back().length == offset) {
            extents.back().length += length;
        } else {
            // Tested before each new extent, so at most limit + 1 are returned: with limit 2, the
            // fourth is never added.
            if (extents.size() > limit)
                break;
            extents.push_back({offset, length});
        }
        remaining -= length;
        id = next[id];
    }
    return extents;
}

std::vector<CompoundFileReader::Extent> CompoundFileReader::miniStreamExtents() const {
    const State& s = *state_;
    std::vector<Extent> extents;
    // Same test as heldMiniStream, so a caller gets extents only when their bytes would be held.
    if (!s.holdsMiniStream())
        return extents;
    std::uint64_t remaining = s.miniFat->miniStreamSize();
    for (const SectorId id : s.miniFat->streamSectors()) {
        // The last sector is cut to what is left of the mini stream's size.
        const std::uint64_t length = std::min<std::uint64_t>(s.file.sectorSize(), remaining);
        const std::uint64_t offset = s.file.offsetOf(id);
        if (!extents.empty() && extents.back().offset + extents.back().length == offset)
            extents.back().length += length;
        else
            extents.push_back({offset, length});
        remaining -= length;
    }
    return extents;
}

void CompoundFileReader::holdMiniStream(std::vector<std::uint8_t> bytes) const {
    State& s = *state_;
    // Bytes of the wrong size, or for a mini stream that is not held, are dropped; once heldMini
    // is filled, call_once drops later ones too.
    if (!s.holdsMiniStream() || bytes.size() != s.miniFat->miniStreamSize())
        return;
    std::call_once(s.heldOnce, [&] { s.heldMini = std::move(bytes); });
}

ByteDevice& CompoundFileReader::device() const {
    return state_->file.device();
}

} // namespace kelvamor::cfb
