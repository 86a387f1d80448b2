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
class StreamHash {
public:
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

    std::unique_ptr<XXH3_state_s, StateDeleter> state_;
    std::uint64_t length_ = 0;
};

} // namespace kelvamor::cfb
