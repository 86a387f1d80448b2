#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace kelvamor {

// One character of console text (in ConsoleCodePage()): where its bytes start and how many
// columns a terminal gives it (2 for the wide East Asian characters, 0 for combining marks).
struct ConsoleCell {
    std::size_t Offset;
    std::size_t Columns;
};

// The characters of text. A byte that does not decode takes one column, as a terminal shows it as
// one replacement mark.
std::vector<ConsoleCell> ConsoleCells(std::string_view text);

} // namespace kelvamor
