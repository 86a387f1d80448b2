#pragma once

#include <QColor>

namespace kelvamor {

// The least contrast between text and its background that the windows allow (the WCAG level for
// normal text), and the contrast a text colour that has to give way is moved to (the enhanced
// level), so that it does not end on the edge of the minimum.
inline constexpr double MinimumTextContrast = 4.5;
inline constexpr double PreferredTextContrast = 7.0;

// The relative luminance of an sRGB colour, from 0 (black) to 1 (white).
double RelativeLuminance(const QColor& color);
// The contrast of two colours, from 1 (the same luminance) to 21 (black on white).
double ContrastRatio(const QColor& first, const QColor& second);

// The text colour as it is when it reaches the minimum contrast on the background. Otherwise it is
// moved the least way towards white (text lighter than the background) or black (darker) that
// reaches the target; where that side cannot reach it, the text becomes the background's own shade
// on the other side (a dark blue on mid blue) that does; where neither can, white or black,
// whichever has more. The background never changes.
QColor ReadableTextColor(const QColor& background, const QColor& text, double minimum = MinimumTextContrast,
                         double target = PreferredTextContrast);

} // namespace kelvamor
