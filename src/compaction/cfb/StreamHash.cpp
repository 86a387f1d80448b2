/*
 * Hashes bytes with 64-bit XXH3. state_ holds the current chunk, seeded with seed_. Once a chunk
 * is full and more data arrives, that chunk's digest is fed into chunks_, an unseeded state, and
 * state_ restarts. value() digests a copy of chunks_ extended with the current chunk's digest.
 * combine() computes the same thing from chunk hashes obtained separately. Copying duplicates both
 * library states.
 */
#include "compaction/cfb/StreamHash.h"

#include <algorithm>
#include <new>

#include <xxhash.h>

namespace kelvamor::cfb {

namespace {

// A null from XXH3_createState() is reported as an allocation failure.
XXH3_state_t* newState() {
    XXH3_state_t* state = XXH3_createState();
    if (state == nullptr)
        throw std::bad_alloc();
    return state;
}

} // namespace

void StreamHash::StateDeleter::operator()(XXH3_state_s* state) const noexcept {
    XXH3_freeState(state);
}

namespace {

// The bytes are fed in little-endian order whatever the host, so a combined hash does not depend
// on the platform.
void feedHash(XXH3_state_t* state, std::uint64_t value) {
    std::uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    XXH3_64bits_update(state, bytes, sizeof bytes);
}

} // namespace

std::uint64_t StreamHash::combine(std::span<const std::uint64_t> chunkHashes) {
    // A single chunk is returned unchanged, matching update(), which closes a chunk only when more
    // data follows.
    if (chunkHashes.size() == 1)
        return chunkHashes.front();
    const std::unique_ptr<XXH3_state_s, StateDeleter> outer(newState());
    XXH3_64bits_reset(outer.get());
    for (std::uint64_t chunk : chunkHashes)
        feedHash(outer.get(), chunk);
    return XXH3_64bits_digest(outer.get());
}

StreamHash::StreamHash(std::uint64_t seed) : state_(newState()), seed_(seed) {
    XXH3_64bits_reset_withSeed(state_.get(), seed);
}

StreamHash::~StreamHash() = default;

// This is a deep copy: each library state is duplicated, and chunks_ only when it exists.
StreamHash::StreamHash(const StreamHash& other) : state_(newState()), seed_(other.seed_), length_(other.length_) {
    XXH3_copyState(state_.get(), other.state_.get());
    if (other.chunks_) {
        chunks_.reset(newState());
        XXH3_copyState(chunks_.get(), other.chunks_.get());
    }
}

StreamHash& StreamHash::operator=(const StreamHash& other) {
    // A full copy is built before it is move-assigned, so a failed allocation leaves *this
    // unchanged.
    if (this != &other)
        *this = StreamHash(other);
    return *this;
}

// chunks_ is created on the first chunk that closes. state_ is then restarted with the seed, so
// the next chunk hashes as a fresh StreamHash would.
void StreamHash::closeChunk() {
    if (!chunks_) {
        chunks_.reset(newState());
        XXH3_64bits_reset(chunks_.get());
    }
    feedHash(chunks_.get(), XXH3_64bits_digest(state_.get()));
    XXH3_64bits_reset_withSeed(state_.get(), seed_);
}

void StreamHash::update(std::span<const std::uint8_t> data) {
    // An empty piece changes nothing; the library is never handed a null pointer.
    while (!data.empty()) {
        // A full chunk is closed only when more follows, so that a sequence of exactly one chunk
        // hashes as it would unchunked.
        if (length_ > 0 && length_ % ChunkSize == 0)
            closeChunk();
        // n takes bytes up to the next chunk boundary. For example, with 60 MiB fed and 10 MiB
        // arriving, n is 4 MiB; the next pass closes the chunk and takes the remaining 6 MiB.
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(data.size(), ChunkSize - length_ % ChunkSize));
        XXH3_64bits_update(state_.get(), data.data(), n);
        length_ += n;
        data = data.subspan(n);
    }
}

std::uint64_t StreamHash::value() const {
    const std::uint64_t chunk = XXH3_64bits_digest(state_.get());
    if (!chunks_)
        return chunk;
    // The work is done on a copy of chunks_, so value() leaves the object free to go on being fed.
    const std::unique_ptr<XXH3_state_s, StateDeleter> outer(newState());
    XXH3_copyState(outer.get(), chunks_.get());
    feedHash(outer.get(), chunk);
    return XXH3_64bits_digest(outer.get());
}

} // namespace kelvamor::cfb
