#pragma once

#include "support/ConfigParam.h"

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace kelvamor {

// Longest key the settings file can hold: its length is one byte.
inline constexpr std::size_t MaxConfigKeyLength = 255;

// Case-insensitive order of settings keys: ASCII letters compare without case, every other byte by
// its value. Negative, zero or positive like strcmp.
int CompareConfigKeys(std::string_view a, std::string_view b);

// The spelling the program gives its own keys: ASCII a to z upper-cased (other bytes stay), cut to
// the length the file can hold so that a key reads back after a save exactly as it was written.
std::string NormalizeConfigKey(std::string_view key);

// The settings entries, sorted by key (CompareConfigKeys), one entry per key, owned by the list.
// A balanced tree keeps lookups and insertions logarithmic even for a hostile file with many keys.
class TConfigKeyList {
    struct KeyLess {
        using is_transparent = void;
        bool operator()(const std::unique_ptr<TConfigParam>& a, const std::unique_ptr<TConfigParam>& b) const {
            return CompareConfigKeys(a->Name, b->Name) < 0;
        }
        bool operator()(const std::unique_ptr<TConfigParam>& a, std::string_view b) const {
            return CompareConfigKeys(a->Name, b) < 0;
        }
        bool operator()(std::string_view a, const std::unique_ptr<TConfigParam>& b) const {
            return CompareConfigKeys(a, b->Name) < 0;
        }
    };
    using Storage = std::set<std::unique_ptr<TConfigParam>, KeyLess>;

public:
    using const_iterator = Storage::const_iterator;

    // The entry whose key equals key without regard to case, or nullptr.
    TConfigParam* Find(std::string_view key) const;
    // Puts the entry in its sorted place; an entry with an equal key is replaced (and disposed).
    TConfigParam& Put(std::unique_ptr<TConfigParam> param);
    void Clear() { Entries.clear(); }
    std::size_t Count() const { return Entries.size(); }
    bool Empty() const { return Entries.empty(); }

    // In key order; entries are reached through the pointers.
    const_iterator begin() const { return Entries.begin(); }
    const_iterator end() const { return Entries.end(); }

private:
    Storage Entries;
};

} // namespace kelvamor
