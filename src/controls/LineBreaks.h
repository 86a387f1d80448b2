#pragma once

#include "support/WideStringList.h"

#include <QString>

class QPainter;

namespace kelvamor {

// Breaks text into lines no wider than maxWidth, measuring every character with the canvas's
// font: at the last blank before the overflow (the run of blanks after it is dropped), or inside
// a word that has none, before the character that overflows; CR LF, LF CR, a lone CR and a lone
// LF each end a line. A character wider than maxWidth still gets a line of its own, and the two
// units of a character outside the basic plane are never separated. Fills the line starts
// (0-based) and lengths; an empty text gives no lines.
void BreakLines(const QPainter& canvas, const QString& text, int maxWidth, TIntegerList& starts, TIntegerList& lengths);

} // namespace kelvamor
