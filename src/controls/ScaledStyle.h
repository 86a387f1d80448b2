#pragma once

#include <QProxyStyle>

namespace kelvamor {

// The application's style with its fixed-size parts (check-box and radio indicators, scroll bars,
// drop-down arrows, small icons) scaled to the user's scale (ControlScale), so that at 180 % a
// check box's box grows with its caption. Install once: QApplication::setStyle(new TScaledStyle).
//
// Most of those parts follow the sizes the style is asked for (pixelMetric). Windows' own styles
// draw some of them at the size the system's theme gives them, whatever the space: the check box
// and radio button indicators, the tree's expanders, the arrows and the combo box's drop-down
// button. Under those styles these are drawn as at scale 1 and enlarged, the drop-down button
// given room as wide as it is drawn.
class TScaledStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget = nullptr) const override;

private:
    // Whether the style under this one is one of Windows' own (see above).
    bool windowsBase() const;
    // Whether the style under this one draws element at a size of its own (see above).
    bool drawsAtItsOwnSize(PrimitiveElement element) const;

    mutable bool enlarging_ = false; // while a part is drawn enlarged (painting is on one thread)
};

} // namespace kelvamor
