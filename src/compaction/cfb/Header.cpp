/*
 * Converts the fixed-size file header between its byte form and the Header struct, with each field
 * stored little-endian at its own offset. decode() reads every field first and only then checks
 * them, so the first failing check decides which CfbError (invalid header) is thrown. encode()
 * makes none of those checks and writes the fields as they are held, except the byte order mark,
 * which is always the constant. hexText() formats header values for the error messages.
 */
#include "compaction/cfb/Header.h"

#include "compaction/cfb/CfbError.h"
#include "compaction/cfb/LittleEndian.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace kelvamor::cfb {

std::string hexText(std::uint32_t value, int digits) {
    char text[16];
    // The 16-byte buffer holds "0x", the digits and the terminator; snprintf cuts off anything
    // longer than 15 characters rather than overrunning.
    std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
    return text;
}

Header Header::decode(std::span<const std::uint8_t, HeaderSize> bytes) {
    // Aliased in each function: at namespace scope the short name would reach the sources that
    // follow this one in a unity build.
    namespace off = header_offset;
    const std::uint8_t* p = bytes.data();
    // The signature is tested before any field is read, so a file that is not a compound file
    // fails with the signature message and not with a message about some field.
    if (!std::equal(Signature.begin(), Signature.end(), p + off::Signature))
        throw CfbError::invalidHeader("Invalid header (signature missing)");

    Header h;
    std::copy_n(p + off::Clsid, h.clsid.size(), h.clsid.begin());
    h.minorVersion = le::load16(p + off::MinorVersion);
    h.majorVersion = le::load16(p + off::MajorVersion);
    // The byte order is kept only in a local for the check: encode() writes the constant mark, not
    // a stored field.
    const std::uint16_t byteOrder = le::load16(p + off::ByteOrder);
    h.sectorShift = le::load16(p + off::SectorShift);
    h.miniSectorShift = le::load16(p + off::MiniSectorShift);
    h.directorySectorCount = le::load32(p + off::DirectorySectorCount);
    h.fatSectorCount = le::load32(p + off::FatSectorCount);
    h.firstDirectorySector = le::load32(p + off::FirstDirectorySector);
    h.transactionSignature = le::load32(p + off::TransactionSignature);
    h.miniStreamCutoff = le::load32(p + off::MiniStreamCutoff);
    h.firstMiniFatSector = le::load32(p + off::FirstMiniFatSector);
    h.miniFatSectorCount = le::load32(p + off::MiniFatSectorCount);
    h.firstDifatSector = le::load32(p + off::FirstDifatSector);
    h.difatSectorCount = le::load32(p + off::DifatSectorCount);
    // The header's DIFAT entries are 4 bytes each, one after another from off::Difat.
    for (std::uint32_t i = 0; i < HeaderDifatEntries; ++i)
        h.difat[i] = le::load32(p + off::Difat + 4 * i);

    // Checked in this order: byte order, version, sector shift, mini sector shift, cutoff; the
    // message names only the first one that fails.
    if (byteOrder != ByteOrderMark)
        throw CfbError::invalidHeader("Invalid header (byte order mark " + hexText(byteOrder, 4) + ", not " +
                                      hexText(ByteOrderMark, 4) + ")");
    if (h.majorVersion != 3 && h.majorVersion != 4)
        throw CfbError::invalidHeader("Invalid header (major version " + std::to_string(h.majorVersion) + ")");
    // The sector shift must fit the version, so a version-4 file that carries the version-3 shift
    // is rejected here even though that shift is valid on its own.
    const std::uint16_t expectedShift = h.majorVersion == 3 ? Version3SectorShift : Version4SectorShift;
    if (h.sectorShift != expectedShift)
        throw CfbError::invalidHeader("Invalid header (sector shift " + std::to_string(h.sectorShift) + " in version " +
                                      std::to_string(h.majorVersion) + ")");
    if (h.miniSectorShift != MiniSectorShift)
        throw CfbError::invalidHeader("Invalid header (mini sector shift " + std::to_string(h.miniSectorShift) + ")");
    if (h.miniStreamCutoff != MiniStreamCutoff)
        throw CfbError::invalidHeader("Invalid header (mini stream cutoff " + std::to_string(h.miniStreamCutoff) + ")");
    return h;
}

void Header::encode(std::span<std::uint8_t, HeaderSize> bytes) const {
    namespace off = header_offset;
    std::uint8_t* p = bytes.data();
    // Zeroing the whole span first leaves the reserved bytes and any gaps between fields at zero.
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
    std::copy(Signature.begin(), Signature.end(), p + off::Signature);
    std::copy(clsid.begin(), clsid.end(), p + off::Clsid);
    le::store16(p + off::MinorVersion, minorVersion);
    le::store16(p + off::MajorVersion, majorVersion);
    // The mark is written as the constant, which is the only value decode() accepts.
    le::store16(p + off::ByteOrder, ByteOrderMark);
    le::store16(p + off::SectorShift, sectorShift);
    le::store16(p + off::MiniSectorShift, miniSectorShift);
    le::store32(p + off::DirectorySectorCount, directorySectorCount);
    le::store32(p + off::FatSectorCount, fatSectorCount);
    le::store32(p + off::FirstDirectorySector, firstDirectorySector);
    le::store32(p + off::TransactionSignature, transactionSignature);
    le::store32(p + off::MiniStreamCutoff, miniStreamCutoff);
    le::store32(p + off::FirstMiniFatSector, firstMiniFatSector);
    le::store32(p + off::MiniFatSectorCount, miniFatSectorCount);
    le::store32(p + off::FirstDifatSector, firstDifatSector);
    le::store32(p + off::DifatSectorCount, difatSectorCount);
    for (std::uint32_t i = 0; i < HeaderDifatEntries; ++i)
        le::store32(p + off::Difat + 4 * i, difat[i]);
}

} // namespace kelvamor::cfb
