#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kelvamor::cfb {

// A fast 64-bit hash of a byte sequence fed in pieces of any size: the XXH64 algorithm, written
// from its published description. It is there to catch a faulty write, not an adversary, so
// speed counts for more than strength: it runs at several GB/s, well below the cost of the I/O
// beside it. The result does not depend on how the bytes were split into pieces.
class StreamHash {
public:
    explicit StreamHash(std::uint64_t seed = 0);

    void update(std::span<const std::uint8_t> data);
    // The hash of everything fed so far; feeding may go on afterwards.
    std::uint64_t value() const;
    std::uint64_t length() const { return length_; }

private:
    void consumeStripe(const std::uint8_t* stripe);

    std::uint64_t seed_;
    std::array<std::uint64_t, 4> lanes_;
    std::array<std::uint8_t, 32> pending_{};
    std::size_t pendingSize_ = 0;
    std::uint64_t length_ = 0;
};

} // namespace kelvamor::cfb
