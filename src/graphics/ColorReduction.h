#pragma once

#include "graphics/ColorLookup.h"

#include <QImage>

namespace kelvamor {

// Colour reduction for displays of 256 colours or fewer. The results are 8-bit indexed images.

// 256 entries: 0 to 9 and 246 to 255 the static colours of DefaultPalette (its entries 0 to 9 and
// 10 to 19), 10 onwards the up to 236 colours of the image's octree, black after the last of them.
TPalette CreateOptimizedPalette(const QImage& bitmap);

// Palette mode 0: the 20 default colours; 1: CreateOptimizedPalette. Dither mode 0: every pixel
// mapped to its nearest palette colour; 1: Floyd–Steinberg error diffusion. Rows are visited in
// serpentine order either way. The fourth byte of 32-bit pixels plays no part.
QImage ReduceColors(const QImage& bitmap, int paletteMode, int ditherMode);

// ReduceColors with both modes 1 for a display class of 8 (256 colours), both 0 below that.
QImage ReduceToDisplay(const QImage& bitmap, int colorDepth);

} // namespace kelvamor
