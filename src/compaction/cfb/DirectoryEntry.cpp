#include "compaction/cfb/DirectoryEntry.h"

#include "compaction/cfb/LittleEndian.h"

#include <algorithm>

namespace kelvamor::cfb {

namespace off = entry_offset;

DirectoryEntry DirectoryEntry::decode(std::span<const std::uint8_t, DirectoryEntrySize> bytes) {
    const std::uint8_t* p = bytes.data();
    DirectoryEntry e;
    e.nameLength = le::load16(p + off::NameLength);
    // The name is read up to its zero or the stored length, whichever comes first, and never
    // past the 32 units of the field.
    const std::size_t storedUnits = std::min<std::size_t>(e.nameLength / 2, MaxNameUnits + 1);
    for (std::size_t i = 0; i < storedUnits; ++i) {
        const char16_t unit = le::load16(p + off::Name + 2 * i);
        if (unit == 0)
            break;
        e.name.push_back(unit);
    }
    if (e.name.size() > MaxNameUnits)
        e.name.resize(MaxNameUnits);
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
