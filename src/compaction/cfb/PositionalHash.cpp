/*
 * Computes a hash that does not depend on the order in which its pieces are fed. term() mixes one
 * block's XXH3 hash with that block's index. update() feeds bytes in sequence and buffers a block
 * until it is complete. addAt() hashes pieces that are placed directly at block offsets. value()
 * adds any pending partial block as a final term without using it up, so feeding can go on.
 * combine() and the running sum both rely on wrapping 64-bit addition, which makes the order of
 * the terms irrelevant.
 */
#include "compaction/cfb/PositionalHash.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <xxhash.h>

namespace kelvamor::cfb {

std::uint64_t PositionalHash::term(std::uint64_t blockIndex, std::span<const std::uint8_t> block) {
    // The block's hash and its index through a 64-bit finalizer (SplitMix64's), so that equal
    // blocks at different places give unrelated terms.
    std::uint64_t x = XXH3_64bits(block.data(), block.size()) + 0x9E3779B97F4A7C15ull * (blockIndex + 1);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::uint64_t PositionalHash::combine(std::span<const std::uint64_t> partValues) {
    // Unsigned addition wraps modulo 2^64, so the parts may be summed in any order.
    std::uint64_t sum = 0;
    for (const std::uint64_t value : partValues)
        sum += value;
    return sum;
}

PositionalHash::PositionalHash(std::uint64_t start) : next_(start) {
    // An unaligned start would give block indices that do not match those of a single
    // front-to-back pass.
    if (start % BlockSize != 0)
        throw std::invalid_argument("PositionalHash: a part starts on a block boundary");
}

void PositionalHash::update(std::span<const std::uint8_t> data) {
    length_ += data.size();
    if (partialSize_ > 0) {
        // Completes the pending block first: with 500 bytes pending and 100 arriving, 12 complete
        // it and 88 go on.
        const std::size_t n = std::min(data.size(), BlockSize - partialSize_);
        std::memcpy(partial_.data() + partialSize_, data.data(), n);
        partialSize_ += n;
        data = data.subspan(n);
        if (partialSize_ < BlockSize)
            return;
        sum_ += term(next_ / BlockSize, partial_);
        next_ += BlockSize;
        partialSize_ = 0;
    }
    // Whole blocks are hashed straight from the input; only a tail shorter than a block is copied
    // into partial_.
    const std::size_t whole = data.size() / BlockSize * BlockSize;
    for (std::size_t at = 0; at < whole; at += BlockSize, next_ += BlockSize)
        sum_ += term(next_ / BlockSize, data.subspan(at, BlockSize));
    partialSize_ = data.size() - whole;
    if (partialSize_ > 0)
        std::memcpy(partial_.data(), data.data() + whole, partialSize_);
}

void PositionalHash::addAt(std::uint64_t offset, std::span<const std::uint8_t> data) {
    if (offset % BlockSize != 0)
        throw std::invalid_argument("PositionalHash: a piece starts on a block boundary");
    length_ += data.size();
    // A final piece shorter than a block gets a term over just its bytes, the same term value()
    // gives for a trailing partial block.
    for (std::size_t at = 0; at < data.size(); at += BlockSize)
        sum_ += term((offset + at) / BlockSize, data.subspan(at, std::min(BlockSize, data.size() - at)));
}

std::uint64_t PositionalHash::value() const {
    // The pending bytes are hashed only into the returned value; sum_ and partial_ stay as they
    // are.
    if (partialSize_ == 0)
        return sum_;
    return sum_ + term(next_ / BlockSize, std::span(partial_).first(partialSize_));
}

} // namespace kelvamor::cfb
