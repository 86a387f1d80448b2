/*
 * Splits text into display cells, each a byte offset plus the columns wcwidth gives for its
 * decoded character, so callers can measure and cut text by terminal columns.
 */
#include "support/ConsoleColumns.h"

#include <algorithm>
#include <cwchar>

namespace kelvamor {

// Decoded in the locale's character set (StartConsoleProgram set LC_CTYPE from the environment).
std::vector<ConsoleCell> ConsoleCells(std::string_view text) {
    std::vector<ConsoleCell> result;
    std::mbstate_t state{};
    for (std::size_t at = 0; at < text.size();) {
        wchar_t c = 0;
        std::size_t length = std::mbrtowc(&c, text.data() + at, text.size() - at, &state);
        int columns = 1;
        // An invalid or cut-off sequence, or a zero byte, becomes a one-byte, one-column cell and
        // resets the decoder state.
        if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2) || length == 0) {
            length = 1;
            state = std::mbstate_t{};
        } else {
            columns = std::max(0, ::wcwidth(c));
        }
        result.push_back({at, static_cast<std::size_t>(columns)});
        at += length;
    }
    return result;
}

} // namespace kelvamor
