#include "localization/NumberGrouping.h"

#include "localization/GlobalLanguageManager.h"
#include "support/WideStrings.h"

namespace kelvamor {

namespace {
constexpr const char16_t* SeparatorKey = u"SDigitGroupSeparator";
} // namespace

std::u16string DigitGroupSeparator() {
    // The manager answers with the key itself when the language lacks it, with nothing when there
    // is no language at all.
    std::u16string separator = GetLangText(SeparatorKey);
    if (separator.empty() || separator == SeparatorKey)
        return u",";
    return separator;
}

std::u16string GroupedNumber(std::int64_t value) {
    return Int64ToWideGrouped(value, DigitGroupSeparator());
}

} // namespace kelvamor
