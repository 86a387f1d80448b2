#include "support/WideStrings.h"

#include <QChar>
#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <optional>

namespace kelvamor {

namespace {

template <typename MapCodePoint> std::u16string mapCodePoints(const std::u16string& text, MapCodePoint map) {
    std::u16string out = text;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char16_t unit = out[i];
        if (QChar::isHighSurrogate(unit) && i + 1 < out.size() && QChar::isLowSurrogate(out[i + 1])) {
            const char32_t mapped = map(QChar::surrogateToUcs4(unit, out[i + 1]));
            // A supplementary character maps to a supplementary one (the simple mappings keep
            // the plane), so the text keeps its length as the system call does.
            if (QChar::requiresSurrogates(mapped)) {
                out[i] = QChar::highSurrogate(mapped);
                out[i + 1] = QChar::lowSurrogate(mapped);
            }
            ++i;
        } else {
            const char32_t mapped = map(static_cast<char32_t>(unit));
            if (!QChar::requiresSurrogates(mapped)) {
                out[i] = static_cast<char16_t>(mapped);
            }
        }
    }
    return out;
}

// Shifts the units so that ordinal order becomes code-point order: surrogates (0xD800..0xDFFF)
// move above 0xFFFF - 0x800, the private-use and later units (0xE000..0xFFFF) move down by 0x800.
int adjustedUnit(char16_t unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) {
        return unit + 0x2000;
    }
    if (unit >= 0xE000) {
        return unit - 0x800;
    }
    return unit;
}

int compareInLocale(const std::u16string& a, const std::u16string& b, Qt::CaseSensitivity sensitivity) {
    // Building a collator costs far more than one comparison, and the folder tree sorts with
    // thousands; keep one per thread until the default locale changes.
    thread_local std::optional<QCollator> collators[2];
    thread_local QString localeNames[2];
    const int slot = sensitivity == Qt::CaseSensitive ? 0 : 1;
    const QLocale locale;
    if (!collators[slot] || localeNames[slot] != locale.name()) {
        collators[slot].emplace(locale);
        collators[slot]->setCaseSensitivity(sensitivity);
        localeNames[slot] = locale.name();
    }
    const int result = collators[slot]->compare(QStringView(a.data(), static_cast<qsizetype>(a.size())),
                                                QStringView(b.data(), static_cast<qsizetype>(b.size())));
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

} // namespace

std::u16string WideTrim(const std::u16string& text) {
    const std::size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(u' ');
    return text.substr(first, last - first + 1);
}

std::u16string WideToUpper(const std::u16string& text) {
    return mapCodePoints(text, [](char32_t c) { return QChar::toUpper(c); });
}

std::u16string WideToLower(const std::u16string& text) {
    return mapCodePoints(text, [](char32_t c) { return QChar::toLower(c); });
}

int WideCompareCodePoints(std::u16string_view a, std::u16string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] != b[i]) {
            return adjustedUnit(a[i]) - adjustedUnit(b[i]);
        }
    }
    // A text that is the start of the other sorts first; the difference is that of the next
    // unit against the end of the shorter text, as with zero-terminated text (at least 1, so
    // that an embedded zero unit still makes the texts differ).
    if (a.size() > common) {
        return std::max(1, adjustedUnit(a[common]));
    }
    if (b.size() > common) {
        return -std::max(1, adjustedUnit(b[common]));
    }
    return 0;
}

int WideCompareText(const std::u16string& a, const std::u16string& b) {
    return WideCompareCodePoints(WideToLower(a), WideToLower(b));
}

int WideCompareStrLocale(const std::u16string& a, const std::u16string& b) {
    return compareInLocale(a, b, Qt::CaseSensitive);
}

int WideCompareTextLocale(const std::u16string& a, const std::u16string& b) {
    return compareInLocale(a, b, Qt::CaseInsensitive);
}

bool WideSameStr(const std::u16string& a, const std::u16string& b) {
    return WideCompareStrLocale(a, b) == 0;
}

bool WideSameText(const std::u16string& a, const std::u16string& b) {
    return WideCompareTextLocale(a, b) == 0;
}

} // namespace kelvamor
