#pragma once

class QWidget;

namespace kelvamor {

// Scales every control inside parent (not parent itself, not other windows) by num/den:
// positions and sizes (edges through MulDiv, so that scaling back restores them), minimum and
// maximum sizes, fonts that a control sets itself (others follow their parent), and the margins
// and spacing of layouts.
void ScaleControls(QWidget* parent, int num, int den);

// ScaleControls, then parent's own size (and its fixed size, when it has one).
void ScaleBy(QWidget* parent, int num, int den);

} // namespace kelvamor
