#include "support/ConsoleColumns.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace kelvamor {
namespace {

// UTF-8 console text as a terminal lays it out: on POSIX in a UTF-8 locale (the program takes the
// user's), on Windows always.
TEST(ConsoleColumns, WideCharactersTakeTwoColumnsMarksNoneAndBrokenBytesOne) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    const struct {
        const char* name;
        std::string text;
        std::vector<ConsoleCell> cells;
    } cases[] = {
        {"ASCII", "ab", {{0, 1}, {1, 1}}},
        {"Cyrillic", "\xD0\x94\xD0\xB0", {{0, 1}, {2, 1}}},
        {"Japanese", "\xE6\x97\xA5x\xE6\x9C\xAC", {{0, 2}, {3, 1}, {4, 2}}},
        {"combining acute accent", "e\xCC\x81", {{0, 1}, {1, 0}}},
        {"outside the basic plane", "\xF0\xA0\x80\x8B!", {{0, 2}, {4, 1}}},
        {"a byte that is not UTF-8, a cut-off character", "\xFFz\xE6\x97", {{0, 1}, {1, 1}, {2, 1}, {3, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ConsoleCell> cells = ConsoleCells(c.text);
        ASSERT_EQ(cells.size(), c.cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            EXPECT_EQ(cells[i].Offset, c.cells[i].Offset) << i;
            EXPECT_EQ(cells[i].Columns, c.cells[i].Columns) << i;
        }
    }
    std::setlocale(LC_CTYPE, "C");
}

} // namespace
} // namespace kelvamor
