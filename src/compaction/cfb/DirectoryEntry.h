#pragma once

#include "compaction/cfb/Constants.h"

#include <cstdint>
#include <span>
#include <string>

namespace kelvamor::cfb {

// One 128-byte directory entry, decoded as stored. decode() never throws: what the fields mean
// together (types, links, sizes) is checked by the directory that holds the entry.
struct DirectoryEntry {
    std::u16string name;          // the units the stored length covers, terminating zero excluded; at most 31
    std::uint16_t nameLength = 0; // the stored byte count, terminating zero included
    std::uint8_t rawType = 0;     // ObjectType as stored; may be an undefined value
    std::uint8_t rawColor = 0;
    EntryId left = NoStream;
    EntryId right = NoStream;
    EntryId child = NoStream;
    Clsid clsid{};
    std::uint32_t stateBits = 0;
    std::uint64_t creationTime = 0;
    std::uint64_t modifiedTime = 0;
    SectorId startSector = EndOfChain;
    std::uint64_t streamSize = 0; // all 64 bits as stored; version 3 readers use the low half

    ObjectType type() const { return static_cast<ObjectType>(rawType); }

    static DirectoryEntry decode(std::span<const std::uint8_t, DirectoryEntrySize> bytes);
    // Writes the entry; the name must hold at most 31 units. Unused bytes become zero.
    void encode(std::span<std::uint8_t, DirectoryEntrySize> bytes) const;
    // An unused slot as the format prescribes: all zero, links NoStream.
    static void encodeUnused(std::span<std::uint8_t, DirectoryEntrySize> bytes);
};

} // namespace kelvamor::cfb
