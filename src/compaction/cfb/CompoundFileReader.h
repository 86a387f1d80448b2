#pragma once

#include "compaction/cfb/ByteDevice.h"
#include "compaction/cfb/Header.h"
#include "compaction/cfb/StorageTree.h"
#include "compaction/cfb/Validation.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kelvamor::cfb {

// An existing compound file, read and validated as a whole when constructed: header, DIFAT, FAT,
// directory, mini FAT, every stream's chain and the storage tree. Later calls work on a checked
// structure, so a copy never meets a broken chain half-way. The device must outlive the reader.
class CompoundFileReader : public StreamSource {
public:
    // Throws CfbError (InvalidHeader, DocfileCorrupt, ReadFault...) when the file is damaged.
    explicit CompoundFileReader(ByteDevice& device, Validation validation = Validation::Permissive);
    ~CompoundFileReader() override;
    CompoundFileReader(const CompoundFileReader&) = delete;
    CompoundFileReader& operator=(const CompoundFileReader&) = delete;

    const Header& header() const;
    // The reachable tree only: the root (type Root), its storages and streams; orphaned entries
    // and unused slots are not in it. sourceEntry is the entry id; children come in tree order.
    const TreeNode& root() const;
    // A sequential reader over exactly stream.size bytes of a stream node from root().
    std::unique_ptr<StreamReader> openStream(const TreeNode& stream) override;

    // A stretch of the file that holds consecutive bytes of one stream.
    struct Extent {
        std::uint64_t offset;
        std::uint64_t length;
    };
    // Where the bytes of a stream of root() in whole sectors lie, in the stream's order, each run of
    // consecutive sectors one extent (the last cut to the stream's size). Empty for a stream in the
    // mini stream or without bytes. Stops at limit + 1 extents, so that a caller that wants no more
    // than limit holds no more either. Throws CfbError like a reader would.
    std::vector<Extent> extentsOf(const TreeNode& stream, std::size_t limit = SIZE_MAX) const;
    // Where the mini stream's bytes lie, like extentsOf(); empty where the reader would not keep it
    // in memory (none, too large, or cut short by the end of the file).
    std::vector<Extent> miniStreamExtents() const;
    // The mini stream's bytes, read by the caller from miniStreamExtents(): small streams are read
    // from them from then on. Ignored once the reader holds the mini stream already.
    void holdMiniStream(std::vector<std::uint8_t> bytes) const;
    // The device the file is read from.
    ByteDevice& device() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace kelvamor::cfb
