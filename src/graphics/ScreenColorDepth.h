#pragma once

namespace kelvamor {

// The display's colour class: 4 (16 colours or fewer), 8 (256 colours) or 24 (more than 8 bits
// per pixel). The colour reduction runs only for the first two.
int ClassifyColorDepth(int bitsPerPixel);

// The class of the primary screen, fixed at the first call; 24 when there is no screen.
int ScreenColorDepth();

} // namespace kelvamor
