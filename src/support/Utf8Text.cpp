#include "support/WideStrings.h"

#include <array>
#include <cstdint>

namespace kelvamor {

std::string WideToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (const char16_t unit : text) {
        if (unit < 0x80) {
            out.push_back(static_cast<char>(unit));
        } else if (unit < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (unit >> 6)));
            out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (unit >> 12)));
            out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        }
    }
    return out;
}

std::u16string Utf8ToWide(std::string_view bytes) {
    // What the lead byte's bits added, subtracted again at the end (by number of bytes that follow).
    static constexpr std::array<std::uint32_t, 6> offsets = {0x0u,       0x3080u,     0xE2080u,
                                                             0x3C82080u, 0xFA082080u, 0x82082080u};
    std::u16string out;
    out.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[pos]);
        const std::size_t following = lead < 0xC0   ? 0
                                      : lead < 0xE0 ? 1
                                      : lead < 0xF0 ? 2
                                      : lead < 0xF8 ? 3
                                      : lead < 0xFC ? 4
                                                    : 5;
        if (bytes.size() - pos <= following) {
            // Cut off by the end of the input: the incomplete sequence stands for one unknown
            // character, and there is nothing after it.
            out.push_back(u'\uFFFD');
            break;
        }
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < following; ++i) {
            value += static_cast<unsigned char>(bytes[pos++]);
            value <<= 6;
        }
        value += static_cast<unsigned char>(bytes[pos++]);
        value -= offsets[following];
        if (value <= 0xFFFF) {
            out.push_back(static_cast<char16_t>(value));
        } else if (value > 0x7FFFFFFFu) {
            out.push_back(u'\uFFFD');
        } else {
            // Values above U+10FFFF (5- and 6-byte forms) give units that wrap like the 16-bit
            // arithmetic they come from; they are taken as they come.
            out.push_back(static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
        }
    }
    return out;
}

} // namespace kelvamor
