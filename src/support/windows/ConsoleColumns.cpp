// UTF-8 text (the program's text on Windows) measured as a console window shows it.
#include "support/ConsoleColumns.h"

#include "support/NativePath.h"

#include <array>
#include <cstdint>

namespace kelvamor {

namespace {

struct Range {
    std::uint32_t First;
    std::uint32_t Last;
};

// Combining marks and joiners: no column of their own.
constexpr std::array ZeroWidth{
    Range{0x0300, 0x036F}, Range{0x0483, 0x0489}, Range{0x0591, 0x05BD}, Range{0x0610, 0x061A}, Range{0x064B, 0x065F},
    Range{0x0E31, 0x0E31}, Range{0x0E34, 0x0E3A}, Range{0x0E47, 0x0E4E}, Range{0x200B, 0x200F}, Range{0x20D0, 0x20FF},
    Range{0x302A, 0x302D}, Range{0x3099, 0x309A}, Range{0xFE00, 0xFE0F}, Range{0xFE20, 0xFE2F}, Range{0xFEFF, 0xFEFF},
};

// The wide East Asian characters: two columns each.
constexpr std::array Wide{
    Range{0x1100, 0x115F},   Range{0x2E80, 0x303E},   Range{0x3041, 0x33FF},   Range{0x3400, 0x4DBF},
    Range{0x4E00, 0x9FFF},   Range{0xA000, 0xA4CF},   Range{0xAC00, 0xD7A3},   Range{0xF900, 0xFAFF},
    Range{0xFE30, 0xFE4F},   Range{0xFF00, 0xFF60},   Range{0xFFE0, 0xFFE6},   Range{0x1F300, 0x1F64F},
    Range{0x1F900, 0x1F9FF}, Range{0x20000, 0x2FFFD}, Range{0x30000, 0x3FFFD},
};

template <std::size_t N> bool within(std::uint32_t c, const std::array<Range, N>& ranges) {
    for (const Range& range : ranges)
        if (c >= range.First && c <= range.Last)
            return true;
    return false;
}

std::size_t columnsOf(std::uint32_t c) {
    if (within(c, ZeroWidth))
        return 0;
    return within(c, Wide) ? 2 : 1;
}

} // namespace

std::vector<ConsoleCell> ConsoleCells(std::string_view text) {
    std::vector<ConsoleCell> result;
    // Decoded a character at a time: a byte that is not UTF-8 comes back as one escaped unit.
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead >= 0xC2 && lead <= 0xF4)
            length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        const std::u16string unit =
            length <= text.size() - at ? FromNativePath(text.substr(at, length)) : FromNativePath(text.substr(at, 1));
        std::uint32_t c = unit.empty() ? 0xFFFD : unit[0];
        if (unit.size() == 2 && c >= 0xD800 && c <= 0xDBFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (unit[1] - 0xDC00);
        else if (unit.size() != 1 || (c >= 0xDC80 && c <= 0xDCFF))
            length = 1, c = 0xFFFD; // not one well-formed character
        result.push_back({at, columnsOf(c)});
        at += length;
    }
    return result;
}

} // namespace kelvamor
