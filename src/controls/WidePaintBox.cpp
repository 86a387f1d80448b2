/*
 * Paints nothing itself: paintEvent gives OnPaint a painter already set to the box's font and its
 * Color as the brush.
 */
#include "controls/WidePaintBox.h"

namespace kelvamor {

TWidePaintBox::TWidePaintBox(QWidget* parent) : TWideGraphicControl(parent) {
    resize(105, 105);
}

void TWidePaintBox::SetColor(const QColor& value) {
    ColorValue = value;
    ParentColorValue = false;
    update();
}

// Turning ParentColor off keeps whatever colour was stored before.
void TWidePaintBox::SetParentColor(bool value) {
    ParentColorValue = value;
    update();
}

void TWidePaintBox::paintEvent(QPaintEvent* /*event*/) {
    if (!OnPaint)
        return;
    QPainter canvas(this);
    canvas.setFont(font());
    canvas.setBrush(Color());
    OnPaint(canvas);
}

} // namespace kelvamor
