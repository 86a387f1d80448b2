/*
 * Checks that EscapeForMessage and EscapeControlCharacters render each tricky name as expected,
 * and that a local decoder reads both renderings back to the exact original bytes, so neither form
 * is ambiguous.
 */
#include "cli/EscapedText.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvamor {
namespace {

// Reads escaped text back: "\\", "\t", "\n", "\r" and "\xHH" are escapes, any other backslash is
// itself.
std::string unescape(const std::string& text) {
    std::string plain;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // A backslash that ends the text has nothing to escape and is copied as is.
        if (text[at] != '\\' || at + 1 == text.size()) {
            plain += text[at];
            continue;
        }
        const char next = text[at + 1];
        if (next == '\\' || next == 't' || next == 'n' || next == 'r') {
            plain += next == '\\' ? '\\' : next == 't' ? '\t' : next == 'n' ? '\n' : '\r';
            ++at;
        } else if (next == 'x' && at + 3 < text.size()) {
            plain += static_cast<char>(std::stoi(text.substr(at + 2, 2), nullptr, 16));
            // Skips the 'x' and both digits; the loop's increment steps past the backslash's
            // position.
            at += 3;
        } else {
            // For "\U", only the backslash is kept here, and 'U' is copied on the next pass.
            plain += '\\';
        }
    }
    return plain;
}

TEST(EscapedText, ShowsControlsAndReadsBackToTheExactName) {
    const struct {
        std::string name;
        std::string inMessages;
        std::string inTheReport;
    } cases[] = {
        {"C:\\Users\\Ana\\Documents\\a.doc", "C:\\Users\\Ana\\Documents\\a.doc",
         "C:\\\\Users\\\\Ana\\\\Documents\\\\a.doc"},
        {"C:\\temp\\new\\x.doc", "C:\\\\temp\\\\new\\\\x.doc", "C:\\\\temp\\\\new\\\\x.doc"},
        {"\\\\server\\share\\", "\\\\\\server\\share\\", "\\\\\\\\server\\\\share\\\\"},
        {"/evil\x1B[2J\a\nfake", "/evil\\x1B[2J\\x07\\nfake", "/evil\\x1B[2J\\x07\\nfake"},
        {"a\\\nb", "a\\\\\\nb", "a\\\\\\nb"},
        {std::string("nul\\\0byte", 9), "nul\\\\\\x00byte", "nul\\\\\\x00byte"},
        {"tab\there\x7F", "tab\\there\\x7F", "tab\\there\\x7F"},
        {"\xD0\x94\xC3 not UTF-8", "\xD0\x94\xC3 not UTF-8", "\xD0\x94\xC3 not UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inMessages);
        EXPECT_EQ(EscapeForMessage(c.name), c.inMessages);
        EXPECT_EQ(EscapeControlCharacters(c.name), c.inTheReport);
        // Case six builds its name with an explicit length of 9 so the embedded NUL byte survives
        // the round trip.
        EXPECT_EQ(unescape(c.inMessages), c.name);
        EXPECT_EQ(unescape(c.inTheReport), c.name);
    }
}

} // namespace
} // namespace kelvamor
