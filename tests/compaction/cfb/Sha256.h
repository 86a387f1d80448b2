#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace kelvamor::test {

// SHA-256, for comparing stream bytes with the digests the checkers print.
class Sha256 {
public:
    Sha256();
    void update(std::span<const std::uint8_t> data);
    std::string hexDigest(); // finishes the hash

private:
    void block(const std::uint8_t* p);
    std::array<std::uint32_t, 8> h_;
    std::array<std::uint8_t, 64> buffer_{};
    std::size_t buffered_ = 0;
    std::uint64_t total_ = 0;
};

} // namespace kelvamor::test
