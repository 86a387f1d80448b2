#include "compaction/cfb/StreamHash.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kelvamor::cfb {

namespace {

constexpr std::uint64_t Prime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t Prime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t Prime3 = 0x165667B19E3779F9ull;
constexpr std::uint64_t Prime4 = 0x85EBCA77C2B2AE63ull;
constexpr std::uint64_t Prime5 = 0x27D4EB2F165667C5ull;

// The algorithm reads its input as little-endian words, whatever the machine. On a
// little-endian machine this is one unaligned load (a byte-wise assembly measured 2.2 GB/s,
// the plain load several times that).
std::uint64_t load64(const std::uint8_t* p) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t value;
        std::memcpy(&value, p, sizeof value);
        return value;
    } else {
        std::uint64_t value = 0;
        for (int i = 7; i >= 0; --i)
            value = (value << 8) | p[i];
        return value;
    }
}

std::uint32_t load32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

std::uint64_t round(std::uint64_t accumulator, std::uint64_t input) {
    accumulator += input * Prime2;
    accumulator = std::rotl(accumulator, 31);
    return accumulator * Prime1;
}

std::uint64_t mergeLane(std::uint64_t accumulator, std::uint64_t lane) {
    accumulator ^= round(0, lane);
    return accumulator * Prime1 + Prime4;
}

} // namespace

StreamHash::StreamHash(std::uint64_t seed)
    : seed_(seed), lanes_{seed + Prime1 + Prime2, seed + Prime2, seed, seed - Prime1} {}

void StreamHash::consumeStripe(const std::uint8_t* stripe) {
    for (std::size_t i = 0; i < 4; ++i)
        lanes_[i] = round(lanes_[i], load64(stripe + 8 * i));
}

void StreamHash::update(std::span<const std::uint8_t> data) {
    if (data.empty())
        return; // an empty span may carry no pointer at all, which memcpy must not see
    length_ += data.size();
    const std::uint8_t* p = data.data();
    std::size_t left = data.size();
    if (pendingSize_ > 0) {
        const std::size_t take = std::min(left, pending_.size() - pendingSize_);
        std::memcpy(pending_.data() + pendingSize_, p, take);
        pendingSize_ += take;
        p += take;
        left -= take;
        if (pendingSize_ < pending_.size())
            return;
        consumeStripe(pending_.data());
        pendingSize_ = 0;
    }
    // The four lanes stay in registers over the long run of whole stripes.
    std::uint64_t v1 = lanes_[0], v2 = lanes_[1], v3 = lanes_[2], v4 = lanes_[3];
    for (; left >= 32; p += 32, left -= 32) {
        v1 = round(v1, load64(p));
        v2 = round(v2, load64(p + 8));
        v3 = round(v3, load64(p + 16));
        v4 = round(v4, load64(p + 24));
    }
    lanes_ = {v1, v2, v3, v4};
    std::memcpy(pending_.data(), p, left);
    pendingSize_ = left;
}

std::uint64_t StreamHash::value() const {
    std::uint64_t h;
    if (length_ >= 32) {
        h = std::rotl(lanes_[0], 1) + std::rotl(lanes_[1], 7) + std::rotl(lanes_[2], 12) + std::rotl(lanes_[3], 18);
        for (const std::uint64_t lane : lanes_)
            h = mergeLane(h, lane);
    } else {
        h = seed_ + Prime5;
    }
    h += length_;
    const std::uint8_t* p = pending_.data();
    std::size_t left = pendingSize_;
    for (; left >= 8; p += 8, left -= 8) {
        h ^= round(0, load64(p));
        h = std::rotl(h, 27) * Prime1 + Prime4;
    }
    if (left >= 4) {
        h ^= std::uint64_t{load32(p)} * Prime1;
        h = std::rotl(h, 23) * Prime2 + Prime3;
        p += 4;
        left -= 4;
    }
    for (; left > 0; ++p, --left) {
        h ^= *p * Prime5;
        h = std::rotl(h, 11) * Prime1;
    }
    h ^= h >> 33;
    h *= Prime2;
    h ^= h >> 29;
    h *= Prime3;
    h ^= h >> 32;
    return h;
}

} // namespace kelvamor::cfb
