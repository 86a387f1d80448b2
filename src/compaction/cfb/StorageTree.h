#pragma once

#include "compaction/cfb/Constants.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kelvamor::cfb {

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
    virtual ~StreamReader() = default;
    // Fills up to data.size() bytes; returns the count, 0 at the end of the stream.
    virtual std::size_t read(std::span<std::uint8_t> data) = 0;
};

// Where the bytes of the streams of a tree come from.
class StreamSource {
public:
    virtual ~StreamSource() = default;
    virtual std::unique_ptr<StreamReader> openStream(const TreeNode& stream) = 0;
};

} // namespace kelvamor::cfb
