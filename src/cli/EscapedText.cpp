#include "cli/EscapedText.h"

#include <cstdio>

namespace kelvamor {

std::string EscapeControlCharacters(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            // Doubled only where it would read as the start of an escape: Windows paths keep
            // their separators as they are.
            const bool last = at + 1 == text.size();
            const auto next = last ? 0 : static_cast<unsigned char>(text[at + 1]);
            const bool escapeFollows = !last && (next == '\\' || next == 't' || next == 'n' || next == 'r' ||
                                                 next == 'x' || next < 0x20 || next == 0x7F);
            escaped += escapeFollows ? "\\\\" : "\\";
        } else if (c == '\t') {
            escaped += "\\t";
        } else if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\r') {
            escaped += "\\r";
        } else if (byte < 0x20 || byte == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", byte);
            escaped += code;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

} // namespace kelvamor
