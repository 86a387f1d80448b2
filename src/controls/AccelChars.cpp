/*
 * Handles "&" accelerator markers in captions. FindAccelCharPos finds the marked character; the
 * other functions use it to extract that character, to match a typed one, or strip the markers.
 */
#include "controls/AccelChars.h"

namespace kelvamor {

// Each "&&" is skipped as a pair, a trailing "&" marks nothing, and a later mark overwrites an
// earlier one. Example: "Save && E&xit" returns 11, the 1-based position of 'x'.
int FindAccelCharPos(const QString& caption) {
    int result = 0;
    const qsizetype length = caption.size();
    for (qsizetype i = 0; i < length; ++i) {
        if (caption[i] == u'&' && i + 1 < length) {
            ++i;
            if (caption[i] != u'&')
                result = static_cast<int>(i) + 1;
        }
    }
    return result;
}

QString GetAccelChar(const QString& caption) {
    const int position = FindAccelCharPos(caption);
    if (position == 0)
        return {};
    // A character outside the basic plane is one accelerator, both of its units.
    const qsizetype index = position - 1;
    // A surrogate pair is returned as two units.
    if (caption[index].isHighSurrogate() && index + 1 < caption.size() && caption[index + 1].isLowSurrogate())
        return caption.mid(index, 2);
    return caption.mid(index, 1);
}

bool MatchesAccelChar(char16_t character, const QString& caption) {
    const QString accel = GetAccelChar(caption);
    if (accel.isEmpty() || character == 0)
        return false;
    // A single UTF-16 unit never matches a two-unit accelerator, since the strings differ in
    // length.
    return QString::compare(QString(QChar(character)), accel, Qt::CaseInsensitive) == 0;
}

QString StripAccelChars(const QString& caption) {
    QString result;
    result.reserve(caption.size());
    const qsizetype length = caption.size();
    for (qsizetype i = 0; i < length; ++i) {
        // A lone "&" is dropped; "&&" becomes one "&".
        if (caption[i] == u'&') {
            if (i + 1 < length && caption[i + 1] == u'&') {
                result += u'&';
                ++i;
            }
            continue;
        }
        result += caption[i];
    }
    return result;
}

} // namespace kelvamor
