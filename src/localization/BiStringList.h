#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelvamor {

// The order of language keys: byte by byte, a-z taken as A-Z, every other byte as its unsigned
// value; a key that is a prefix of another sorts first. Negative, zero or positive.
int CompareLanguageKeys(std::string_view a, std::string_view b);

// One string table of a language: 8-bit keys with their 8-bit values, sorted by key so that a
// lookup is a binary search. Values stay undecoded; the language decides their code page.
class TBiStringList {
public:
    // Replaces the contents with the pairs (keys[i], values[i]) and sorts them by key; the values
    // travel with their keys, and duplicate keys are kept in their given order.
    // std::invalid_argument when the two lists differ in length.
    void Assign(std::vector<std::string> keys, std::vector<std::string> values);
    void Clear();

    // Binary search under CompareLanguageKeys. With duplicate keys, the first entry the search
    // meets is the one returned.
    bool Lookup(std::string_view key, std::string& value) const;

    std::size_t Count() const { return Keys.size(); }
    const std::vector<std::string>& KeyList() const { return Keys; }
    const std::vector<std::string>& ValueList() const { return Values; }

private:
    std::vector<std::string> Keys;
    std::vector<std::string> Values;
};

} // namespace kelvamor
