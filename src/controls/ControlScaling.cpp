/*
 * Rescales a widget tree by num/den. ScaleControls scales the parent's layout and each direct
 * child that is not a window. ScaleControl then recurses into each child's own children. ScaleBy
 * also resizes the parent. Every length passes through MulDiv.
 */
#include "controls/ControlScaling.h"

#include "controls/ControlScale.h"

#include <QLayout>
#include <QWidget>

namespace kelvamor {

namespace {

int ScaleLength(int value, int num, int den) {
    return MulDiv(value, num, den);
}

// The unset value (0 for a minimum, QWIDGETSIZE_MAX for a maximum) is kept, so an unbounded limit
// stays unbounded.
QSize ScaleLimit(const QSize& size, int num, int den, int unset) {
    const int width = size.width() == unset ? unset : ScaleLength(size.width(), num, den);
    const int height = size.height() == unset ? unset : ScaleLength(size.height(), num, den);
    return QSize(width, height);
}

void ScaleLayout(QLayout* layout, int num, int den) {
    if (layout == nullptr)
        return;
    const QMargins m = layout->contentsMargins();
    layout->setContentsMargins(ScaleLength(m.left(), num, den), ScaleLength(m.top(), num, den),
                               ScaleLength(m.right(), num, den), ScaleLength(m.bottom(), num, den));
    // Only positive spacing is scaled; a negative value is left as it is.
    if (layout->spacing() > 0)
        layout->setSpacing(ScaleLength(layout->spacing(), num, den));
    // Nested layouts are scaled recursively; the widgets inside them are reached through the child
    // walk instead.
    for (int i = 0; i < layout->count(); ++i)
        if (QLayoutItem* item = layout->itemAt(i); item && item->layout())
            ScaleLayout(item->layout(), num, den);
}

// Only a size the control chose itself: one that follows its parent changes with the parent.
// (Qt keeps no public record of which font attributes a widget set itself; a font set with
// WA_SetFont whose size equals the parent's is taken as following it.)
void ScaleFont(QWidget* control, int num, int den) {
    if (!control->testAttribute(Qt::WA_SetFont))
        return;
    QFont font = control->font();
    if (const QWidget* parent = control->parentWidget()) {
        const QFont& inherited = parent->font();
        if (font.pixelSize() == inherited.pixelSize() && font.pointSizeF() == inherited.pointSizeF())
            return;
    }
    // Pixel sizes are held to at least 1; point sizes are scaled in floating point.
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, ScaleLength(font.pixelSize(), num, den)));
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * num / den);
    control->setFont(font);
}

void ScaleControl(QWidget* control, int num, int den) {
    control->setMinimumSize(ScaleLimit(control->minimumSize(), num, den, 0));
    control->setMaximumSize(ScaleLimit(control->maximumSize(), num, den, QWIDGETSIZE_MAX));
    const QRect g = control->geometry();
    // Both edges are scaled and the size taken as their difference. Example: x=3, width 5 at 3/2
    // gives left 5, right 12, width 7. Back at 2/3, left is 3 and right 8, width 5 again.
    const int left = ScaleLength(g.x(), num, den);
    const int top = ScaleLength(g.y(), num, den);
    const int width = ScaleLength(g.x() + g.width(), num, den) - left;
    const int height = ScaleLength(g.y() + g.height(), num, den) - top;
    control->setGeometry(left, top, width, height);
    ScaleFont(control, num, den);
    // Recurses into this control's children.
    ScaleControls(control, num, den);
}

} // namespace

void ScaleControls(QWidget* parent, int num, int den) {
    // Equal num and den means nothing to do; a zero den is refused because MulDiv would give -1.
    if (parent == nullptr || num == den || den == 0)
        return;
    ScaleLayout(parent->layout(), num, den);
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            ScaleControl(child, num, den);
}

void ScaleBy(QWidget* parent, int num, int den) {
    if (parent == nullptr || num == den || den == 0)
        return;
    ScaleControls(parent, num, den);
    // A fixed size is detected from equal limits. Its limits are opened first so resize is not
    // clamped to the old size, then it is fixed again at the new size. Example: 200×100 at 2/1
    // becomes fixed 400×200.
    const bool fixed = parent->minimumSize() == parent->maximumSize();
    const QSize size(ScaleLength(parent->width(), num, den), ScaleLength(parent->height(), num, den));
    if (fixed) {
        parent->setMinimumSize(0, 0);
        parent->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        parent->setMinimumSize(ScaleLimit(parent->minimumSize(), num, den, 0));
        parent->setMaximumSize(ScaleLimit(parent->maximumSize(), num, den, QWIDGETSIZE_MAX));
    }
    parent->resize(size);
    if (fixed)
        parent->setFixedSize(size);
}

} // namespace kelvamor
