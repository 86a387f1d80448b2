/*
 * Converts file names between UTF-16 and the system's byte form. Valid UTF-8 sequences map to
 * their code points, with surrogate pairs for those above U+FFFF. Each byte from 0x80 up that does
 * not start a valid sequence becomes U+DC00 plus that byte, and ToNativePath turns exactly that
 * range back into the single byte, so a name of any bytes survives the round trip. The
 * filesystem-path functions wrap these on POSIX and copy the UTF-16 units directly on Windows.
 */
#include "support/NativePath.h"

#include <cstdint>

namespace kelvamor {

namespace {

// Lone surrogates U+DC80..U+DCFF stand for the undecodable bytes 0x80..0xFF of a name.
constexpr char16_t EscapedByteBase = 0xDC00;

// Writes one code point as 1 to 4 UTF-8 bytes, chosen by its size; a lone surrogate unit passed in
// takes the three-byte branch.
void appendUtf8(std::string& out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

// Length of the well-formed UTF-8 sequence at `pos`, or 0 when the bytes there are not one
// (overlong forms, surrogates and values above U+10FFFF included).
std::size_t validSequenceLength(std::string_view bytes, std::size_t pos, std::uint32_t& codePoint) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = at(pos);
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    // Leads 0xC0 and 0xC1 could only begin overlong two-byte forms, and 0x80..0xBF or 0xF5 and up
    // begin nothing, so they fail here.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        minimum = 0x80;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        minimum = 0x800;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        minimum = 0x10000;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name is invalid, so its lead byte is escaped on its
    // own.
    if (bytes.size() - pos < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = at(pos + i);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Rejects, for example, E0 80 80 (an overlong zero), ED A0 80 (U+D800) and F4 90 80 80 (above
    // U+10FFFF).
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return 0;
    }
    return length;
}

} // namespace

std::string ToNativePath(std::u16string_view path) {
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < path.size() && path[i + 1] >= 0xDC00 && path[i + 1] <= 0xDFFF) {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
            const std::uint32_t codePoint = 0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) +
                                            (static_cast<std::uint32_t>(path[i + 1]) - 0xDC00);
            appendUtf8(out, codePoint);
            ++i;
        } else if (unit >= EscapedByteBase + 0x80 && unit <= EscapedByteBase + 0xFF) {
            out.push_back(static_cast<char>(unit - EscapedByteBase));
        } else {
            // Other lone surrogates cannot come from a name on disk; they are written as their
            // three-byte form, which reads back as three escaped bytes.
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::u16string FromNativePath(std::string_view nativePath) {
    std::u16string out;
    out.reserve(nativePath.size());
    std::size_t pos = 0;
    while (pos < nativePath.size()) {
        const unsigned char byte = static_cast<unsigned char>(nativePath[pos]);
        if (byte < 0x80) {
            out.push_back(byte);
            ++pos;
            continue;
        }
        std::uint32_t codePoint = 0;
        const std::size_t length = validSequenceLength(nativePath, pos, codePoint);
        if (length == 0) {
            // An invalid byte, always 0x80 or above here, becomes one of U+DC80..U+DCFF; 0xFF
            // becomes U+DCFF.
            out.push_back(static_cast<char16_t>(EscapedByteBase + byte));
            ++pos;
        } else if (codePoint < 0x10000) {
            out.push_back(static_cast<char16_t>(codePoint));
            pos += length;
        } else {
            // Splits the code point into a high and a low surrogate, the reverse of the joining in
            // ToNativePath.
            out.push_back(static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
            pos += length;
        }
    }
    return out;
}

#ifdef _WIN32
// Windows names are UTF-16 already, as std::filesystem holds them there.
std::filesystem::path ToFilesystemPath(std::u16string_view path) {
    // Each UTF-16 unit is copied unchanged into a 16-bit wchar_t.
    return std::filesystem::path(std::wstring(path.begin(), path.end()));
}

std::u16string FromFilesystemPath(const std::filesystem::path& path) {
    const std::wstring& native = path.native();
    return std::u16string(native.begin(), native.end());
}
#else
std::filesystem::path ToFilesystemPath(std::u16string_view path) {
    return std::filesystem::path(ToNativePath(path));
}

std::u16string FromFilesystemPath(const std::filesystem::path& path) {
    return FromNativePath(path.native());
}
#endif

} // namespace kelvamor
