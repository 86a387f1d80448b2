#pragma once

#include "compaction/cfb/Constants.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace kelvamor::cfb {

// The decoded 512-byte file header. decode() checks what every reader needs to go on (signature,
// byte order, version and sector sizes); the counts and chain starts are checked by the tables
// that use them.
struct Header {
    Clsid clsid{}; // reserved, zero in files we write
    std::uint16_t minorVersion = MinorVersion;
    std::uint16_t majorVersion = 3;
    std::uint16_t sectorShift = Version3SectorShift;
    std::uint16_t miniSectorShift = MiniSectorShift;
    std::uint32_t directorySectorCount = 0; // always 0 in version 3
    std::uint32_t fatSectorCount = 0;
    SectorId firstDirectorySector = EndOfChain;
    std::uint32_t transactionSignature = 0;
    std::uint32_t miniStreamCutoff = MiniStreamCutoff;
    SectorId firstMiniFatSector = EndOfChain;
    std::uint32_t miniFatSectorCount = 0;
    SectorId firstDifatSector = EndOfChain;
    std::uint32_t difatSectorCount = 0;
    std::array<SectorId, HeaderDifatEntries> difat{};

    std::uint32_t sectorSize() const { return 1u << sectorShift; }

    // Throws CfbError (InvalidHeader) when the bytes are not a header this engine can read.
    static Header decode(std::span<const std::uint8_t, HeaderSize> bytes);
    void encode(std::span<std::uint8_t, HeaderSize> bytes) const;
};

// "0x" and the value in `digits` upper-case hexadecimal digits, as the header's fields are written
// in messages: hexText(0xFFFE, 4) is "0xFFFE".
std::string hexText(std::uint32_t value, int digits);

} // namespace kelvamor::cfb
