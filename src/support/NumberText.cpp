/*
 * Formats integers as UTF-16 decimal text, optionally with a separator between groups of three
 * digits counted from the right.
 */
#include "support/WideStrings.h"

namespace kelvamor {

namespace {

std::u16string asciiToWide(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

std::u16string grouped(std::int64_t value, std::u16string_view separator) {
    const std::u16string digits = Int64ToWide(value);
    // A leading minus sign is copied first and left out of the digit count, so -1000 groups as
    // -1,000.
    const std::size_t first = (!digits.empty() && digits.front() == u'-') ? 1 : 0;
    std::u16string out = digits.substr(0, first);
    const std::size_t count = digits.size() - first;
    for (std::size_t i = 0; i < count; ++i) {
        // A separator goes before each digit that has a multiple of three digits after it: for
        // 1234567 that is at i = 1 and i = 4, giving 1,234,567.
        if (i > 0 && (count - i) % 3 == 0) {
            out += separator;
        }
        out.push_back(digits[first + i]);
    }
    return out;
}

} // namespace

std::u16string IntToWide(std::int32_t value) {
    return asciiToWide(std::to_string(value));
}

std::u16string Int64ToWide(std::int64_t value) {
    return asciiToWide(std::to_string(value));
}

std::u16string IntToWideGrouped(std::int32_t value, std::u16string_view separator) {
    return grouped(value, separator);
}

std::u16string Int64ToWideGrouped(std::int64_t value, std::u16string_view separator) {
    return grouped(value, separator);
}

} // namespace kelvamor
