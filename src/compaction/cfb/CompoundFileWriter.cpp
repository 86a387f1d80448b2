#include "compaction/cfb/CompoundFileWriter.h"

#include "compaction/cfb/CfbError.h"
#include "compaction/cfb/DirectoryPlan.h"
#include "compaction/cfb/Header.h"
#include "compaction/cfb/SequentialOutput.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kelvamor::cfb {

namespace {

bool isStream(const DirectoryPlan::Entry& e) {
    return e.entry.type() == ObjectType::Stream;
}
bool inMiniStream(std::uint64_t size) {
    return size > 0 && size < MiniStreamCutoff;
}

// A stretch of consecutive logical sectors (or mini sectors) and what the table says about it.
struct TableRun {
    enum class Kind { Chain, Fat, Difat };
    std::uint64_t first;
    std::uint64_t count;
    Kind kind;
};

std::vector<std::uint64_t> streamSizes(const DirectoryPlan& plan) {
    std::vector<std::uint64_t> sizes;
    for (const DirectoryPlan::Entry& e : plan.entries())
        if (isStream(e))
            sizes.push_back(e.entry.streamSize);
    return sizes;
}

// Gives every stream its first sector (or mini sector) and the root its mini stream, in directory
// order; returns the runs of the FAT and of the mini FAT.
void placeStreams(DirectoryPlan& plan, const MinimalLayout& layout, std::vector<TableRun>& fatRuns,
                  std::vector<TableRun>& miniFatRuns) {
    fatRuns.push_back({layout.firstFat(), layout.fatSectors(), TableRun::Kind::Fat});
    fatRuns.push_back({layout.firstDifat(), layout.difatSectors(), TableRun::Kind::Difat});
    fatRuns.push_back({layout.firstDirectory(), layout.directorySectors(), TableRun::Kind::Chain});
    fatRuns.push_back({layout.firstMiniFat(), layout.miniFatSectors(), TableRun::Kind::Chain});
    fatRuns.push_back({layout.firstMiniStream(), layout.miniStreamSectors(), TableRun::Kind::Chain});

    std::uint64_t nextSector = layout.firstStreamSector();
    std::uint64_t nextMini = 0;
    for (DirectoryPlan::Entry& e : plan.entries()) {
        if (!isStream(e))
            continue;
        const std::uint64_t size = e.entry.streamSize;
        if (size >= MiniStreamCutoff) {
            const std::uint64_t n = ceilDiv(size, layout.sectorSize());
            e.entry.startSector = layout.physical(nextSector);
            fatRuns.push_back({nextSector, n, TableRun::Kind::Chain});
            nextSector += n;
        } else if (size > 0) {
            const std::uint64_t n = ceilDiv(size, MiniSectorSize);
            e.entry.startSector = static_cast<SectorId>(nextMini);
            miniFatRuns.push_back({nextMini, n, TableRun::Kind::Chain});
            nextMini += n;
        }
    }
    DirectoryEntry& root = plan.entries().front().entry;
    root.streamSize = layout.miniSectors() * MiniSectorSize;
    root.startSector = layout.miniStreamSectors() > 0 ? layout.physical(layout.firstMiniStream()) : EndOfChain;
}

// Writes a whole allocation table: `slots` entries, those of the runs as chains or marks, the
// rest free. toId turns a logical index into the id the table stores; reserved (if set) is a
// physical slot that is taken but in no chain.
template <typename ToId>
void writeTable(SequentialOutput& out, const std::vector<TableRun>& runs, std::uint64_t slots, ToId toId,
                std::optional<SectorId> reserved) {
    std::uint64_t slot = 0;
    auto fillUpTo = [&](std::uint64_t end) {
        for (; slot < end; ++slot)
            out.put32(reserved && slot == *reserved ? EndOfChain : FreeSector);
    };
    for (const TableRun& run : runs) {
        for (std::uint64_t i = 0; i < run.count; ++i) {
            const std::uint64_t logical = run.first + i;
            fillUpTo(toId(logical)); // only ever the reserved slot
            SectorId value = FatSectorMark;
            if (run.kind == TableRun::Kind::Difat)
                value = DifatSectorMark;
            else if (run.kind == TableRun::Kind::Chain)
                value = i + 1 < run.count ? toId(logical + 1) : EndOfChain;
            out.put32(value);
            ++slot;
        }
    }
    fillUpTo(slots);
}

Header headerFor(const MinimalLayout& layout) {
    Header h;
    h.majorVersion = layout.majorVersion();
    h.sectorShift = layout.sectorShift();
    h.directorySectorCount = layout.majorVersion() == 3 ? 0 : static_cast<std::uint32_t>(layout.directorySectors());
    h.fatSectorCount = static_cast<std::uint32_t>(layout.fatSectors());
    h.firstDirectorySector = layout.physical(layout.firstDirectory());
    h.firstMiniFatSector = layout.miniFatSectors() > 0 ? layout.physical(layout.firstMiniFat()) : EndOfChain;
    h.miniFatSectorCount = static_cast<std::uint32_t>(layout.miniFatSectors());
    h.firstDifatSector = layout.difatSectors() > 0 ? layout.physical(layout.firstDifat()) : EndOfChain;
    h.difatSectorCount = static_cast<std::uint32_t>(layout.difatSectors());
    for (std::uint32_t i = 0; i < HeaderDifatEntries; ++i)
        h.difat[i] = i < layout.fatSectors() ? layout.physical(layout.firstFat() + i) : FreeSector;
    return h;
}

void writeDifat(SequentialOutput& out, const MinimalLayout& layout) {
    const std::uint64_t perSector = layout.entriesPerSector() - 1; // the last entry links on
    std::uint64_t fat = HeaderDifatEntries;
    for (std::uint64_t d = 0; d < layout.difatSectors(); ++d) {
        for (std::uint64_t i = 0; i < perSector; ++i, ++fat)
            out.put32(fat < layout.fatSectors() ? layout.physical(layout.firstFat() + fat) : FreeSector);
        out.put32(d + 1 < layout.difatSectors() ? layout.physical(layout.firstDifat() + d + 1) : EndOfChain);
    }
}

void writeDirectory(SequentialOutput& out, const DirectoryPlan& plan, const MinimalLayout& layout) {
    std::array<std::uint8_t, DirectoryEntrySize> bytes{};
    for (const DirectoryPlan::Entry& e : plan.entries()) {
        e.entry.encode(bytes);
        out.put(bytes);
    }
    const std::uint64_t slots = layout.directorySectors() * layout.sectorSize() / DirectoryEntrySize;
    DirectoryEntry::encodeUnused(bytes);
    for (std::uint64_t i = plan.entries().size(); i < slots; ++i)
        out.put(bytes);
}

std::string narrow(const std::u16string& name) {
    std::string text;
    for (char16_t unit : name)
        text.push_back(unit >= 0x20 && unit < 0x7F ? static_cast<char>(unit) : '?');
    return text;
}

// Pieces of a stream at least this long that lie in one stretch of the source are copied by the
// output device where it can (see ByteDevice::copyFrom) instead of being written by us. Shorter
// pieces cost more as copies than as writes.
constexpr std::size_t CopiedPieceSize = 64 * 1024;

[[noreturn]] void throwStreamEnded(const TreeNode& node, std::uint64_t remaining) {
    throw CfbError(result::ReadFault, "Stream \"" + narrow(node.name) + "\" ended after " +
                                          std::to_string(node.size - remaining) + " of " + std::to_string(node.size) +
                                          " bytes");
}

// Writes count bytes of device at offset through the output's buffer.
void putFrom(SequentialOutput& out, ByteDevice& device, std::uint64_t offset, std::size_t count) {
    while (count > 0) {
        std::span<std::uint8_t> target = out.space();
        if (target.size() > count)
            target = target.first(count);
        const std::size_t got = device.readAt(offset, target);
        if (got == 0 || got > target.size())
            throw CfbError(result::ReadFault, "File ends at byte " + std::to_string(offset) + " inside a stream");
        out.commit(got);
        offset += got;
        count -= got;
    }
}

// Copies exactly the stream's size in bytes from the source into the output.
//
// Where the output can copy from the source's device and the reader can say where its bytes lie
// without reading them (no one needs them here: the source is not being hashed on the way), the
// stream's long stretches are copied without passing through the program at all.
void copyStream(SequentialOutput& out, StreamSource& source, const TreeNode& node) {
    const std::unique_ptr<StreamReader> reader = source.openStream(node);
    std::uint64_t remaining = node.size;
    bool skipping = false;
    bool skipRefused = false;
    while (remaining > 0) {
        if (skipping) {
            const std::uint64_t want = std::min({remaining, out.room(), SequentialOutput::CopyStep});
            const std::size_t got = reader->skip(static_cast<std::size_t>(want));
            const std::optional<StreamReader::Origin> origin = reader->lastOrigin();
            if (got > 0 && got <= want && origin) {
                if (got < CopiedPieceSize || !out.commitAsCopy(got, *origin->device, origin->offset))
                    putFrom(out, *origin->device, origin->offset, got);
                remaining -= got;
                continue;
            }
            if (got > 0)
                throwStreamEnded(node, remaining); // a reader that skips says where
            skipping = false;                      // this reader cannot: it reads
            skipRefused = true;
        }
        std::span<std::uint8_t> target = out.space();
        if (target.size() > remaining)
            target = target.first(static_cast<std::size_t>(remaining));
        const std::size_t got = reader->read(target);
        if (got == 0 || got > target.size())
            throwStreamEnded(node, remaining);
        std::optional<StreamReader::Origin> origin;
        if (got >= CopiedPieceSize)
            origin = reader->lastOrigin();
        if (origin && out.commitAsCopy(got, *origin->device, origin->offset))
            skipping = !skipRefused;
        else
            out.commit(got);
        remaining -= got;
    }
}

std::uint64_t padding(std::uint64_t size, std::uint64_t unit) {
    return ceilDiv(size, unit) * unit - size;
}

} // namespace

MinimalLayout CompoundFileWriter::write(const TreeNode& root, StreamSource& source, PlacedStreamCopy* regularStreams) {
    DirectoryPlan plan(root);
    const std::vector<std::uint64_t> sizes = streamSizes(plan);
    const MinimalLayout layout = MinimalLayout::forContent(sizes, plan.entries().size());
    std::vector<TableRun> fatRuns;
    std::vector<TableRun> miniFatRuns;
    placeStreams(plan, layout, fatRuns, miniFatRuns);

    const std::uint32_t sectorSize = layout.sectorSize();
    // Streams placed by a copier go first: one that reads its source front to back brings along
    // what the small streams need, before they are written below.
    std::vector<PlacedStreamCopy::Placement> placements;
    const bool placed = regularStreams && !layout.hasRangeLockSector();
    if (placed) {
        for (const DirectoryPlan::Entry& e : plan.entries())
            if (isStream(e) && e.entry.streamSize >= MiniStreamCutoff)
                placements.push_back({e.node, layout.headerBytes() + std::uint64_t{e.entry.startSector} * sectorSize});
        regularStreams->copy(device_, placements);
    }

    std::optional<std::uint64_t> rangeLockOffset;
    if (layout.hasRangeLockSector())
        rangeLockOffset = layout.headerBytes() + std::uint64_t{layout.rangeLockSector()} * sectorSize;
    SequentialOutput out(device_, rangeLockOffset, sectorSize, layout.fileSize());

    std::array<std::uint8_t, HeaderSize> headerBytes{};
    headerFor(layout).encode(headerBytes);
    out.put(headerBytes);
    out.putZeros(layout.headerBytes() - HeaderSize);

    const std::optional<SectorId> reserved =
        layout.hasRangeLockSector() ? std::optional<SectorId>(layout.rangeLockSector()) : std::nullopt;
    writeTable(
        out, fatRuns, layout.fatSectors() * layout.entriesPerSector(),
        [&](std::uint64_t logical) { return layout.physical(logical); }, reserved);
    writeDifat(out, layout);
    writeDirectory(out, plan, layout);
    writeTable(
        out, miniFatRuns, layout.miniFatSectors() * layout.entriesPerSector(),
        [](std::uint64_t mini) { return static_cast<SectorId>(mini); }, std::nullopt);

    for (const DirectoryPlan::Entry& e : plan.entries()) {
        if (isStream(e) && inMiniStream(e.entry.streamSize)) {
            copyStream(out, source, *e.node);
            out.putZeros(padding(e.entry.streamSize, MiniSectorSize));
        }
    }
    out.putZeros(padding(layout.miniSectors() * MiniSectorSize, sectorSize));
    if (placed) {
        out.flush();
        const std::uint64_t streamsStart = layout.headerBytes() + layout.firstStreamSector() * sectorSize;
        if (out.position() != streamsStart)
            throw CfbError(result::Fail, "Compound file writer produced " + std::to_string(out.position()) +
                                             " bytes before the streams where the layout has " +
                                             std::to_string(streamsStart));
        const std::vector<std::uint8_t> zeros(sectorSize, 0);
        for (const PlacedStreamCopy::Placement& stream : placements)
            if (const std::uint64_t pad = padding(stream.stream->size, sectorSize); pad > 0)
                device_.writeAt(stream.offset + stream.stream->size,
                                std::span(zeros).first(static_cast<std::size_t>(pad)));
        return layout;
    }
    for (const DirectoryPlan::Entry& e : plan.entries()) {
        if (isStream(e) && e.entry.streamSize >= MiniStreamCutoff) {
            copyStream(out, source, *e.node);
            out.putZeros(padding(e.entry.streamSize, sectorSize));
        }
    }
    out.flush();
    if (out.position() != layout.fileSize())
        throw CfbError(result::Fail, "Compound file writer produced " + std::to_string(out.position()) +
                                         " bytes where the layout has " + std::to_string(layout.fileSize()));
    return layout;
}

std::uint64_t minimumFileSize(const TreeNode& root) {
    const DirectoryPlan plan(root);
    return MinimalLayout::forContent(streamSizes(plan), plan.entries().size()).fileSize();
}

} // namespace kelvamor::cfb
