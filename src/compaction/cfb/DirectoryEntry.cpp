#include "compaction/cfb/DirectoryEntry.h"

#include "compaction/cfb/LittleEndian.h"

#include <algorithm>

namespace kelvamor::cfb {

DirectoryEntry DirectoryEntry::decode(std::span<const std::uint8_t, DirectoryEntrySize> bytes) {
    // Aliased in each function: at namespace scope the short name would reach the sources that
    // follow this one in a unity build.
    namespace off = entry_offset;
    const std::uint8_t* p = bytes.data();
    DirectoryEntry e;
    e.nameLength = le::load16(p + off::NameLength);
    // The stored length counts the terminating zero, and it alone says where the name ends: a
    // zero unit inside it is part of the name, as other readers see it. A length past the 64-byte
    // field is cut to the field.
    const std::size_t lengthBytes = std::min<std::size_t>(e.nameLength, 2 * (MaxNameUnits + 1));
    const std::size_t units = lengthBytes >= 2 ? (lengthBytes - 2) / 2 : 0;
    for (std::size_t i = 0; i < units; ++i)
        e.name.push_back(static_cast<char16_t>(le::load16(p + off::Name + 2 * i)));
    e.rawType = p[off::ObjectType];
    e.rawColor = p[off::Color];
    e.left = le::load32(p + off::LeftSibling);
    e.right = le::load32(p + off::RightSibling);
    e.child = le::load32(p + off::Child);
    std::copy_n(p + off::Clsid, e.clsid.size(), e.clsid.begin());
    e.stateBits = le::load32(p + off::StateBits);
    e.creationTime = le::load64(p + off::CreationTime);
    e.modifiedTime = le::load64(p + off::ModifiedTime);
    e.startSector = le::load32(p + off::StartSector);
    e.streamSize = le::load64(p + off::StreamSize);
    return e;
}

void DirectoryEntry::encode(std::span<std::uint8_t, DirectoryEntrySize> bytes) const {
    namespace off = entry_offset;
    std::uint8_t* p = bytes.data();
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
    const std::size_t units = std::min<std::size_t>(name.size(), MaxNameUnits);
    for (std::size_t i = 0; i < units; ++i)
        le::store16(p + off::Name + 2 * i, name[i]);
    le::store16(p + off::NameLength, units == 0 ? 0 : static_cast<std::uint16_t>(2 * (units + 1)));
    p[off::ObjectType] = rawType;
    p[off::Color] = rawColor;
    le::store32(p + off::LeftSibling, left);
    le::store32(p + off::RightSibling, right);
    le::store32(p + off::Child, child);
    std::copy(clsid.begin(), clsid.end(), p + off::Clsid);
    le::store32(p + off::StateBits, stateBits);
    le::store64(p + off::CreationTime, creationTime);
    le::store64(p + off::ModifiedTime, modifiedTime);
    le::store32(p + off::StartSector, startSector);
    le::store64(p + off::StreamSize, streamSize);
}

void DirectoryEntry::encodeUnused(std::span<std::uint8_t, DirectoryEntrySize> bytes) {
    DirectoryEntry unused;
    unused.startSector = 0; // zero in an unused slot, like every other field but the links
    unused.encode(bytes);
}

} // namespace kelvamor::cfb
