/*
 * Finds the character after the caption's last single ampersand and compares it with character
 * case-insensitively, each wrapped in a one-character QString.
 */
#include "controls/TabAccelerator.h"

#include <QString>

namespace kelvamor {

bool MatchesTabAccelerator(char16_t character, const std::u16string& caption) {
    std::size_t found = std::u16string::npos;
    // A trailing ampersand marks nothing.
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] == u'&') {
            ++i;
            if (caption[i] != u'&') {
                found = i;
            }
        }
    }
    if (found == std::u16string::npos) {
        return false;
    }
    const QString accelerator(QChar(caption[found]));
    return accelerator.compare(QString(QChar(character)), Qt::CaseInsensitive) == 0;
}

} // namespace kelvamor
