#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kelvamor::cfb {

// A hash of a byte sequence whose pieces may be fed in any order. The sequence is cut into blocks
// of BlockSize bytes at fixed places; each block is hashed (XXH3, 64 bits), the block's hash is
// mixed with the block's index, and the value is the sum of these terms. Pieces that start on a
// block boundary can therefore arrive in any order, or be fed by several threads into hashes of
// their own and summed (see combine()), and still give the value of one pass from front to back.
// Like StreamHash it is there to catch a faulty write, not an adversary: a changed, lost or moved
// block changes the value.
class PositionalHash {
public:
    // Divides every sector size (512 and 4096 bytes) and the mini sector runs' starts that matter:
    // a stream's runs of whole sectors all start on a block boundary.
    static constexpr std::size_t BlockSize = 512;

    // The value of a sequence cut into parts, from the values of hashes each fed one part.
    static std::uint64_t combine(std::span<const std::uint64_t> partValues);

    // start: the offset in the whole sequence of the first byte update() is given (a multiple of
    // BlockSize), for a hash of one part of it.
    explicit PositionalHash(std::uint64_t start = 0);

    // The next bytes, in order, from start on. Not to be mixed with addAt().
    void update(std::span<const std::uint8_t> data);
    // The bytes at offset of the sequence: offset is a multiple of BlockSize, and so is data's size
    // unless the piece ends the sequence. Every byte is to be given once.
    void addAt(std::uint64_t offset, std::span<const std::uint8_t> data);

    // The hash of everything fed so far; feeding may go on afterwards.
    std::uint64_t value() const;
    std::uint64_t length() const { return length_; }

private:
    static std::uint64_t term(std::uint64_t blockIndex, std::span<const std::uint8_t> block);

    std::uint64_t sum_ = 0;
    std::uint64_t length_ = 0;
    std::uint64_t next_;                            // update(): where the bytes held in partial_ start
    std::array<std::uint8_t, BlockSize> partial_{}; // update(): the start of a block not yet complete
    std::size_t partialSize_ = 0;
};

} // namespace kelvamor::cfb
