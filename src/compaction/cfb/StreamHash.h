#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

struct XXH3_state_s; // xxhash.h, kept out of this header

namespace kelvamor::cfb {

// A fast 64-bit hash of a byte sequence fed in pieces of any size: XXH3 (64 bits) from the xxHash
// library. It is there to catch a faulty write, not an adversary, so speed counts for more than
// strength: it runs at several GB/s, well below the cost of the I/O beside it. The result does not
// depend on how the bytes were split into pieces.
//
// A sequence longer than one chunk is hashed chunk by chunk, and its hash is the hash of the
// chunks' hashes in order: so the chunks of one long stream can be hashed by several threads at
// once and combined (see combine()) into the value a single pass gives.
class StreamHash {
public:
    static constexpr std::uint64_t ChunkSize = std::uint64_t{64} << 20;

    // The value of a sequence whose chunks (all of ChunkSize bytes but the last) hash to these,
    // each the value() of a StreamHash fed that chunk alone.
    static std::uint64_t combine(std::span<const std::uint64_t> chunkHashes);

    explicit StreamHash(std::uint64_t seed = 0);
    ~StreamHash();
    StreamHash(const StreamHash& other);
    StreamHash& operator=(const StreamHash& other);
    StreamHash(StreamHash&& other) noexcept = default;
    StreamHash& operator=(StreamHash&& other) noexcept = default;

    void update(std::span<const std::uint8_t> data);
    // The hash of everything fed so far; feeding may go on afterwards.
    std::uint64_t value() const;
    std::uint64_t length() const { return length_; }

private:
    struct StateDeleter {
        void operator()(XXH3_state_s* state) const noexcept;
    };

    void closeChunk();

    std::unique_ptr<XXH3_state_s, StateDeleter> state_; // the chunk in hand
    std::unique_ptr<XXH3_state_s, StateDeleter>
        chunks_; // the hashes of the chunks before it; null while there are none
    std::uint64_t seed_;
    std::uint64_t length_ = 0;
};

} // namespace kelvamor::cfb
