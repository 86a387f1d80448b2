#pragma once

#include "compaction/cfb/ByteDevice.h"
#include "compaction/cfb/MinimalLayout.h"
#include "compaction/cfb/StorageTree.h"

#include <cstdint>
#include <span>

namespace kelvamor::cfb {

// Puts the bytes of the streams kept in whole sectors (those of cutoff size or more) into the new
// file where the writer placed them, in whatever order suits their source (see FileOrderCopy).
class PlacedStreamCopy {
public:
    struct Placement {
        const TreeNode* stream;
        std::uint64_t offset; // of its first byte in the new file; the stream's sectors follow in one run
    };

    virtual ~PlacedStreamCopy() = default;
    // Writes every stream's size in bytes at its offset of output (the padding behind each stream
    // is the writer's). Throws CfbError.
    virtual void copy(ByteDevice& output, std::span<const Placement> placements) = 0;
};

// Writes a storage tree as a new, minimal compound file: header, then FAT, DIFAT, directory,
// mini FAT, mini stream and the regular streams, each part contiguous (see MinimalLayout), the
// file exactly as large as the format allows for the content. The output depends on the content
// alone: everything not carried by the tree (padding, unused slots and table entries) is written
// as zeros or free markers, never taken from the source.
//
// Memory is one output buffer plus the directory; stream bytes flow from the source straight into
// the buffer. Failures of the device or the source pass through as CfbError; the device then
// holds a partial file.
class CompoundFileWriter {
public:
    explicit CompoundFileWriter(ByteDevice& device) : device_(device) {}

    // Writes root (type Root or Storage) and everything below it, reading stream bytes from
    // source; returns the layout written. Throws CfbError InvalidName for a name the format
    // cannot hold, ReadFault when a stream delivers fewer bytes than its size.
    //
    // regularStreams: when given, the streams of cutoff size or more are written by it, first,
    // instead of being read from source one after the other; except in a file with a range-lock
    // sector, whose streams need not lie in one run each.
    MinimalLayout write(const TreeNode& root, StreamSource& source, PlacedStreamCopy* regularStreams = nullptr);

private:
    ByteDevice& device_;
};

// The size write() produces for a tree: the smallest compound file that holds it.
std::uint64_t minimumFileSize(const TreeNode& root);

} // namespace kelvamor::cfb
