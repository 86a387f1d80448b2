/*
 * Both public forms share escape(), which turns tab, line feed and carriage return into letter
 * escapes and other control bytes into "\xHH". They differ only in whether every backslash is
 * doubled or just those that could be read as an escape.
 */
#include "cli/EscapedText.h"

#include <cstdio>

namespace kelvamor {

namespace {

bool isControl(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

// Whether a backslash before `next` would read as the start of an escape.
bool startsEscape(unsigned char next) {
    return next == '\\' || next == 't' || next == 'n' || next == 'r' || next == 'x' || isControl(next);
}

std::string escape(std::string_view text, bool everyBackslash) {
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            // A trailing backslash stays single in the message form, because nothing after it can
            // make an escape. Example: "C:\temp" becomes "C:\\temp" because "t" follows the
            // backslash, while "C:\data" stays as it is.
            const bool last = at + 1 == text.size();
            escaped +=
                everyBackslash || (!last && startsEscape(static_cast<unsigned char>(text[at + 1]))) ? "\\\\" : "\\";
        } else if (c == '\t') {
            escaped += "\\t";
        } else if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\r') {
            escaped += "\\r";
        } else if (isControl(byte)) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", byte);
            escaped += code;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

std::string EscapeControlCharacters(std::string_view text) {
    return escape(text, true);
}

std::string EscapeForMessage(std::string_view text) {
    return escape(text, false);
}

} // namespace kelvamor
