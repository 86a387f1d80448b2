#include "support/ConfigKeyList.h"

#include <algorithm>

namespace kelvamor {

namespace {

unsigned char FoldKeyByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Lower case rather than upper case, so that '_' and the other signs between 'Z' and 'a' sort
    // before letters, as the system's ignore-case comparison puts them.
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

} // namespace

int CompareConfigKeys(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char ca = FoldKeyByte(a[i]);
        const unsigned char cb = FoldKeyByte(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::string NormalizeConfigKey(std::string_view key) {
    std::string result(key.substr(0, MaxConfigKeyLength));
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - ('a' - 'A'));
    return result;
}

TConfigParam* TConfigKeyList::Find(std::string_view key) const {
    const auto it = Entries.find(key);
    return it == Entries.end() ? nullptr : it->get();
}

TConfigParam& TConfigKeyList::Put(std::unique_ptr<TConfigParam> param) {
    const auto it = Entries.find(std::string_view(param->Name));
    if (it != Entries.end())
        Entries.erase(it);
    return **Entries.insert(std::move(param)).first;
}

} // namespace kelvamor
