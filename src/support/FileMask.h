#pragma once

#include <string>
#include <string_view>

namespace kelvamor {

// A file mask as the directory search understands it: "*" stands for any run of characters,
// "?" for exactly one, everything else for itself regardless of case. A mask ending in ".*" also
// matches names without that dot ("*.*" matches every name, "read.*" matches "README").
class TFileMask {
public:
    explicit TFileMask(std::u16string_view mask);

    bool matches(std::u16string_view name) const;
    static bool hasWildcards(std::u16string_view mask);

private:
    static bool matchFolded(std::u16string_view mask, std::u16string_view name);

    std::u16string folded_;
};

} // namespace kelvamor
