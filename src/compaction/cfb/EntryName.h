#pragma once

#include <string_view>

namespace kelvamor::cfb {

// The order of sibling names in a storage's tree: the shorter name first; names of equal length
// compare unit by unit after simple upper-casing. Returns <0, 0 or >0.
int compareEntryNames(std::u16string_view a, std::u16string_view b);

// The simple upper-case mapping the name order uses, for one UTF-16 unit.
char16_t upperCaseUnit(char16_t unit);

} // namespace kelvamor::cfb
