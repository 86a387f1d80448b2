#pragma once

#include <array>
#include <cstdint>

// On-disk constants of the compound file format: markers, sizes and the named byte offsets of the
// header and of a directory entry. Everything here is layout; meaning lives in the classes using it.
namespace kelvamor::cfb {

using SectorId = std::uint32_t;
using EntryId = std::uint32_t;
using Clsid = std::array<std::uint8_t, 16>;

inline constexpr std::array<std::uint8_t, 8> Signature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Sector markers in the FAT, the DIFAT and the mini FAT.
inline constexpr SectorId MaxRegularSector = 0xFFFFFFFA;
inline constexpr SectorId DifatSectorMark = 0xFFFFFFFC;
inline constexpr SectorId FatSectorMark = 0xFFFFFFFD;
inline constexpr SectorId EndOfChain = 0xFFFFFFFE;
inline constexpr SectorId FreeSector = 0xFFFFFFFF;

// Directory entry ids.
inline constexpr EntryId MaxRegularEntry = 0xFFFFFFFA;
inline constexpr EntryId NoStream = 0xFFFFFFFF;
inline constexpr EntryId RootEntryId = 0;

inline constexpr std::uint32_t HeaderSize = 512;
inline constexpr std::uint32_t HeaderDifatEntries = 109;
inline constexpr std::uint32_t DirectoryEntrySize = 128;
inline constexpr std::uint32_t MaxNameUnits = 31; // plus the terminating zero in 64 bytes
inline constexpr std::uint32_t MiniSectorShift = 6;
inline constexpr std::uint32_t MiniSectorSize = 1u << MiniSectorShift;
inline constexpr std::uint32_t MiniStreamCutoff = 4096;
inline constexpr std::uint32_t Version3SectorShift = 9;  // 512-byte sectors
inline constexpr std::uint32_t Version4SectorShift = 12; // 4096-byte sectors
inline constexpr std::uint16_t ByteOrderMark = 0xFFFE;
inline constexpr std::uint16_t MinorVersion = 0x003E;

// A version-3 stream size is at most 2 GiB; the high half of the size field is not used there.
inline constexpr std::uint64_t Version3MaxStreamSize = 0x80000000ull;

// File offsets 0x7FFFFF00..0x7FFFFFFF are reserved for byte-range locks; the sector covering them
// holds no data (it only exists in files larger than 2 GiB).
inline constexpr std::uint64_t RangeLockOffset = 0x7FFFFF00ull;

namespace header_offset {
inline constexpr std::size_t Signature = 0;
inline constexpr std::size_t Clsid = 8;
inline constexpr std::size_t MinorVersion = 24;
inline constexpr std::size_t MajorVersion = 26;
inline constexpr std::size_t ByteOrder = 28;
inline constexpr std::size_t SectorShift = 30;
inline constexpr std::size_t MiniSectorShift = 32;
inline constexpr std::size_t Reserved = 34;             // 6 bytes, zero
inline constexpr std::size_t DirectorySectorCount = 40; // zero in version 3
inline constexpr std::size_t FatSectorCount = 44;
inline constexpr std::size_t FirstDirectorySector = 48;
inline constexpr std::size_t TransactionSignature = 52;
inline constexpr std::size_t MiniStreamCutoff = 56;
inline constexpr std::size_t FirstMiniFatSector = 60;
inline constexpr std::size_t MiniFatSectorCount = 64;
inline constexpr std::size_t FirstDifatSector = 68;
inline constexpr std::size_t DifatSectorCount = 72;
inline constexpr std::size_t Difat = 76; // 109 sector ids
} // namespace header_offset

namespace entry_offset {
inline constexpr std::size_t Name = 0;        // 32 UTF-16 units, zero-terminated
inline constexpr std::size_t NameLength = 64; // in bytes, terminating zero included
inline constexpr std::size_t ObjectType = 66;
inline constexpr std::size_t Color = 67;
inline constexpr std::size_t LeftSibling = 68;
inline constexpr std::size_t RightSibling = 72;
inline constexpr std::size_t Child = 76;
inline constexpr std::size_t Clsid = 80;
inline constexpr std::size_t StateBits = 96;
inline constexpr std::size_t CreationTime = 100;
inline constexpr std::size_t ModifiedTime = 108;
inline constexpr std::size_t StartSector = 116;
inline constexpr std::size_t StreamSize = 120;
} // namespace entry_offset

enum class ObjectType : std::uint8_t { Unused = 0, Storage = 1, Stream = 2, Root = 5 };
enum class NodeColor : std::uint8_t { Red = 0, Black = 1 };

} // namespace kelvamor::cfb
