#pragma once

#include "compaction/cfb/Constants.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kelvamor::cfb {

class ByteDevice;

// The logical content of a compound file: what a whole-storage copy carries. Layout (sector
// numbers, directory order, colours, free space) is not part of it.
struct TreeNode {
    std::u16string name;                  // at most 31 UTF-16 units; the root's is "Root Entry"
    ObjectType type = ObjectType::Stream; // Root, Storage or Stream
    Clsid clsid{};                        // storages and root
    std::uint32_t stateBits = 0;
    std::uint64_t creationTime = 0; // FILETIME
    std::uint64_t modifiedTime = 0; // FILETIME
    std::uint64_t size = 0;         // streams: byte length
    EntryId sourceEntry = NoStream; // the entry id in the file this node was read from
    std::vector<TreeNode> children; // storages and root; in no particular order
};

// Reads one stream from its start to its end, in pieces.
class StreamReader {
public:
    // Where the bytes of the last read lie, when they were one stretch of one device.
    struct Origin {
        ByteDevice* device;
        std::uint64_t offset;
    };

    virtual ~StreamReader() = default;
    // Fills up to data.size() bytes; returns the count, 0 at the end of the stream.
    virtual std::size_t read(std::span<std::uint8_t> data) = 0;
    // The origin of the bytes the last read() returned, if the reader knows it: a writer may then
    // have them copied from there rather than write them itself.
    virtual std::optional<Origin> lastOrigin() const { return std::nullopt; }
    // Moves past up to count bytes as read() would, without reading them, where the reader knows
    // where they lie: lastOrigin() tells then, and the caller has them copied from there. Returns
    // the count moved past; 0 where the reader cannot (or at the end of the stream).
    virtual std::size_t skip(std::size_t /*count*/) { return 0; }
};

// Where the bytes of the streams of a tree come from.
class StreamSource {
public:
    virtual ~StreamSource() = default;
    virtual std::unique_ptr<StreamReader> openStream(const TreeNode& stream) = 0;
};

} // namespace kelvamor::cfb
