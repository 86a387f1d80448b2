/*
 * Checks CompareLanguageKeys, which folds ASCII letters to upper case and compares the other bytes
 * as unsigned values. It also checks TBiStringList: Assign takes parallel key and value lists,
 * replaces the previous contents, and sorts the pairs by that order. Lookup then finds keys
 * regardless of case.
 */
#include "localization/BiStringList.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace kelvamor {
namespace {

TEST(LanguageKeyOrder, AsciiCaseInsensitiveUnsignedBytes) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // 'a' folds to 'A' (0x41), so '_' (0x5F) sorts after it, and 'z' folds to 'Z', below '['. 0xE9
    // and 0xC9 stay distinct, since only ASCII letters fold.
    const Case cases[] = {
        {"SFormMain", "sformmain", 0},
        {"SFORMMAIN", "SFormMain", 0},
        {"SA", "SB", -1},
        {"sb", "SA", 1},
        {"S", "SA", -1}, // a prefix sorts first
        {"", "A", -1},
        {"A_", "Aa", 1},    // '_' (0x5F) after 'A' (0x41), which is what 'a' becomes
        {"A[", "Az", 1},    // '[' (0x5B) after 'Z'
        {"A\xE9", "Az", 1}, // bytes above 0x7F are unsigned and have no case
        {"A\xE9", "A\xC9", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const int order = CompareLanguageKeys(c.a, c.b);
        // Only the sign of the result is compared, and swapping the arguments must flip it.
        EXPECT_EQ((order > 0) - (order < 0), c.sign);
        const int reverse = CompareLanguageKeys(c.b, c.a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign);
    }
}

TEST(BiStringList, AssignSortsPairsAndLookupFindsEveryKey) {
    TBiStringList table;
    // The empty key sorts first, and "salpha" comes before "SBeta" because case is ignored.
    table.Assign({"SZeta", "salpha", "SMid", "", "SBeta"}, {"z", "a", "m", "empty", "b"});
    const std::vector<std::string> keys{"", "salpha", "SBeta", "SMid", "SZeta"};
    const std::vector<std::string> values{"empty", "a", "b", "m", "z"};
    EXPECT_EQ(table.KeyList(), keys);
    EXPECT_EQ(table.ValueList(), values);

    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::string value;
        ASSERT_TRUE(table.Lookup(keys[i], value)) << keys[i];
        EXPECT_EQ(value, values[i]);
    }
    std::string value = "untouched";
    EXPECT_TRUE(table.Lookup("SALPHA", value));
    EXPECT_EQ(value, "a");
    // A failed lookup leaves the output string untouched; a key's prefix or extension does not
    // match it.
    value = "untouched";
    EXPECT_FALSE(table.Lookup("SGamma", value));
    EXPECT_FALSE(table.Lookup("SMi", value));
    EXPECT_FALSE(table.Lookup("SMidd", value));
    EXPECT_EQ(value, "untouched");
}

TEST(BiStringList, DuplicateKeysAreKeptAndOneIsFound) {
    TBiStringList table;
    table.Assign({"SKey", "SA", "skey", "SKEY"}, {"1", "a", "2", "3"});
    EXPECT_EQ(table.Count(), 4u);
    std::string value;
    ASSERT_TRUE(table.Lookup("SKey", value));
    // All three spellings compare equal, so which duplicate the lookup finds is not fixed.
    EXPECT_TRUE(value == "1" || value == "2" || value == "3");
}

TEST(BiStringList, AssignReplacesAndRejectsUnevenLists) {
    TBiStringList table;
    table.Assign({"SA"}, {"a"});
    table.Assign({"SB"}, {"b"});
    std::string value;
    EXPECT_FALSE(table.Lookup("SA", value));
    EXPECT_TRUE(table.Lookup("SB", value));

    // Key and value lists of different lengths raise std::invalid_argument.
    EXPECT_THROW(table.Assign({"SA", "SB"}, {"a"}), std::invalid_argument);
    table.Clear();
    EXPECT_EQ(table.Count(), 0u);
    EXPECT_FALSE(table.Lookup("", value));
}

TEST(BiStringList, LargeTableLookups) {
    std::vector<std::string> keys;
    std::vector<std::string> values;
    // The keys are given in descending order and looked up in lower case, so every one of the 1000
    // must be found through the sorted, case-folded order.
    for (int i = 999; i >= 0; --i) {
        keys.push_back("SKey" + std::to_string(i));
        values.push_back(std::to_string(i));
    }
    TBiStringList table;
    table.Assign(keys, values);
    for (int i = 0; i < 1000; ++i) {
        std::string value;
        ASSERT_TRUE(table.Lookup("skey" + std::to_string(i), value)) << i;
        EXPECT_EQ(value, std::to_string(i));
    }
}

} // namespace
} // namespace kelvamor
