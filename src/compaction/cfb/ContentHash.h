#pragma once

#include "compaction/cfb/PositionalHash.h"
#include "compaction/cfb/StreamHash.h"

#include <cstdint>
#include <span>
#include <variant>

namespace kelvamor::cfb {

// Which hash a digest keeps of each stream's bytes. Both sides of a comparison use the same kind.
enum class ContentHashKind {
    InOrder,  // StreamHash: the bytes come front to back, as a stream is read
    AnyOrder, // PositionalHash: runs of sectors may come in any order, as a file is read front to back
};

// The hash of one stream's bytes, of either kind.
class ContentHash {
public:
    // start: where in the stream the bytes given to update() begin, for a hash of one chunk of
    // it; a chunk of an InOrder hash is hashed as a sequence of its own (see StreamHash).
    explicit ContentHash(ContentHashKind kind = ContentHashKind::InOrder, std::uint64_t start = 0);

    // The next bytes, in order.
    void update(std::span<const std::uint8_t> data);
    // The bytes at offset of the stream (AnyOrder only; see PositionalHash::addAt).
    void addAt(std::uint64_t offset, std::span<const std::uint8_t> data);

    std::uint64_t value() const;
    std::uint64_t length() const;

    // The value of a long stream from the values of its chunks (see StreamHash::ChunkSize).
    static std::uint64_t combine(ContentHashKind kind, std::span<const std::uint64_t> chunkValues);

private:
    std::variant<StreamHash, PositionalHash> hash_;
};

} // namespace kelvamor::cfb
