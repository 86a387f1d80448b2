// Case mapping and comparison in the user's locale, by QtCore's Unicode tables and collator.
#include "support/WideStrings.h"

#include <QChar>
#include <QCollator>
#include <QLocale>
#include <QString>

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

std::u16string WideToUpper(const std::u16string& text) {
    return mapCodePoints(text, [](char32_t c) { return QChar::toUpper(c); });
}

std::u16string WideToLower(const std::u16string& text) {
    return mapCodePoints(text, [](char32_t c) { return QChar::toLower(c); });
}

int WideCompareStrLocale(const std::u16string& a, const std::u16string& b) {
    return compareInLocale(a, b, Qt::CaseSensitive);
}

int WideCompareTextLocale(const std::u16string& a, const std::u16string& b) {
    return compareInLocale(a, b, Qt::CaseInsensitive);
}

} // namespace kelvamor
