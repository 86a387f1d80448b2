#include "compaction/cfb/StreamHash.h"

#include <new>

#include <xxhash.h>

namespace kelvamor::cfb {

namespace {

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

StreamHash::StreamHash(std::uint64_t seed) : state_(newState()) {
    XXH3_64bits_reset_withSeed(state_.get(), seed);
}

StreamHash::~StreamHash() = default;

StreamHash::StreamHash(const StreamHash& other) : state_(newState()), length_(other.length_) {
    XXH3_copyState(state_.get(), other.state_.get());
}

StreamHash& StreamHash::operator=(const StreamHash& other) {
    if (this != &other) {
        if (!state_)
            state_.reset(newState());
        XXH3_copyState(state_.get(), other.state_.get());
        length_ = other.length_;
    }
    return *this;
}

void StreamHash::update(std::span<const std::uint8_t> data) {
    // An empty piece changes nothing; the library is never handed a null pointer.
    if (data.empty())
        return;
    XXH3_64bits_update(state_.get(), data.data(), data.size());
    length_ += data.size();
}

std::uint64_t StreamHash::value() const {
    return XXH3_64bits_digest(state_.get());
}

} // namespace kelvamor::cfb
