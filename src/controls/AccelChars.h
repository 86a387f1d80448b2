#pragma once

#include <QString>

namespace kelvamor {

// Accelerator characters: "&" marks the character after it, "&&" is a literal ampersand, and
// when a caption marks several characters the last one counts.

// 1-based position of the accelerator character; 0 when the caption has none.
int FindAccelCharPos(const QString& caption);
// The accelerator character as text, or empty text.
QString GetAccelChar(const QString& caption);
// Whether a typed character (with Alt) selects the caption's accelerator, ignoring case.
bool MatchesAccelChar(char16_t character, const QString& caption);
// The caption as a screen reader should say it: markers removed, "&&" as one "&".
QString StripAccelChars(const QString& caption);

} // namespace kelvamor
