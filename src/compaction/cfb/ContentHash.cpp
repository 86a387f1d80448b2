/*
 * Keeps one of two hashes, chosen by kind at construction, and forwards each call to it: update,
 * value and length go to whichever hash is held, addAt reaches only the positional one, and
 * combine picks the matching chunk combiner.
 */
#include "compaction/cfb/ContentHash.h"

#include <stdexcept>

namespace kelvamor::cfb {

namespace {

// AnyOrder gets a PositionalHash that knows where its chunk starts; InOrder ignores start, since
// its chunks are hashed as sequences of their own.
std::variant<StreamHash, PositionalHash> makeHash(ContentHashKind kind, std::uint64_t start) {
    if (kind == ContentHashKind::AnyOrder)
        return PositionalHash(start);
    return StreamHash();
}

} // namespace

ContentHash::ContentHash(ContentHashKind kind, std::uint64_t start) : hash_(makeHash(kind, start)) {}

void ContentHash::update(std::span<const std::uint8_t> data) {
    std::visit([&](auto& hash) { hash.update(data); }, hash_);
}

void ContentHash::addAt(std::uint64_t offset, std::span<const std::uint8_t> data) {
    PositionalHash* positional = std::get_if<PositionalHash>(&hash_);
    // A StreamHash only takes bytes front to back, so offsets cannot be honoured.
    if (!positional)
        throw std::logic_error("ContentHash: bytes out of order need the AnyOrder kind");
    positional->addAt(offset, data);
}

std::uint64_t ContentHash::value() const {
    return std::visit([](const auto& hash) { return hash.value(); }, hash_);
}

std::uint64_t ContentHash::length() const {
    return std::visit([](const auto& hash) { return hash.length(); }, hash_);
}

std::uint64_t ContentHash::combine(ContentHashKind kind, std::span<const std::uint64_t> chunkValues) {
    return kind == ContentHashKind::AnyOrder ? PositionalHash::combine(chunkValues) : StreamHash::combine(chunkValues);
}

} // namespace kelvamor::cfb
