/*
 * Scales the fixed-size parts of the style beneath it by the user's scale, which ControlScale
 * reads on each call. Size metrics are scaled directly. Under Windows' own styles, with a factor
 * above 1, the indicators, the arrows and the combo box's drop-down button are drawn at scale-1
 * size and enlarged through the painter. subControlRect then gives that button the wider room it
 * needs. The mutable enlarging_ flag is set during an enlarged draw, so the drawing and geometry
 * overrides pass straight through for the calls the base style makes back into this one.
 */
#include "controls/ScaledStyle.h"

#include "controls/ControlScale.h"

#include <QPainter>
#include <QScopedValueRollback>
#include <QStyleOption>

namespace kelvamor {

namespace {

// The user's scale as a factor (1 at 100 %).
qreal scaleFactor() {
    // Scaling 1000 rather than 1 keeps three decimals of the factor: if ControlScale gives back
    // 1500, the factor is 1.5.
    constexpr int unit = 1000;
    return static_cast<qreal>(ControlScale(unit)) / unit;
}

// Draws element through style as at scale 1 within option's rectangle, enlarged by factor about
// the rectangle's centre.
template <typename Option>
void drawEnlarged(const QStyle& style, QStyle::PrimitiveElement element, const Option& option, QPainter& painter,
                  const QWidget* widget, qreal factor) {
    // The copy keeps every field of the option but gets a rectangle of the original's size divided
    // by factor, centred on the origin; a 27×27 rectangle at factor 1.5 becomes 18×18 at (-9, -9).
    Option unscaled(option);
    const QSize size(qRound(option.rect.width() / factor), qRound(option.rect.height() / factor));
    unscaled.rect = QRect(QPoint(-size.width() / 2, -size.height() / 2), size);
    painter.save();
    // Moving the origin to the real rectangle's centre and then scaling maps the small centred
    // drawing onto the real rectangle; save and restore leave the caller's transform as it was.
    painter.translate(QRectF(option.rect).center());
    painter.scale(factor, factor);
    style.drawPrimitive(element, &unscaled, &painter, widget);
    painter.restore();
}

} // namespace

// Each listed size is scaled from the base style's value; every other metric comes back as the
// base style gives it.
int TScaledStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    const int value = QProxyStyle::pixelMetric(metric, option, widget);
    switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
    case PM_ScrollBarExtent:
    case PM_ScrollBarSliderMin:
    case PM_MenuButtonIndicator:
    case PM_SmallIconSize:
    case PM_ButtonIconSize:
    case PM_ListViewIconSize:
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
        return ControlScale(value);
    default:
        return value;
    }
}

// Matched by the base style's name without regard to case; under any other base only the metric
// scaling applies.
bool TScaledStyle::windowsBase() const {
    const QString base = baseStyle()->name();
    return base.compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0 ||
           base.compare(QLatin1String("windowsvista"), Qt::CaseInsensitive) == 0;
}

bool TScaledStyle::drawsAtItsOwnSize(PrimitiveElement element) const {
    switch (element) {
    case PE_IndicatorCheckBox:
    case PE_IndicatorRadioButton:
    case PE_IndicatorBranch:
    case PE_IndicatorArrowDown:
    case PE_IndicatorArrowUp:
    case PE_IndicatorArrowLeft:
    case PE_IndicatorArrowRight:
        break;
    default:
        return false;
    }
    return windowsBase();
}

void TScaledStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    const qreal factor = scaleFactor();
    // A part the base style draws with another part inside (an expander with its arrow) is enlarged
    // once, as a whole.
    if (option == nullptr || painter == nullptr || factor <= 1.0 || enlarging_ || !drawsAtItsOwnSize(element)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // The flag is put back when this call returns, so every part the base style draws from within
    // it goes through the first branch above.
    const QScopedValueRollback<bool> enlarging(enlarging_, true);
    // The option's own kind is kept: the base style reads the fields of that kind.
    if (const auto* viewItem = qstyleoption_cast<const QStyleOptionViewItem*>(option))
        drawEnlarged(*baseStyle(), element, *viewItem, *painter, widget, factor);
    else if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option))
        drawEnlarged(*baseStyle(), element, *button, *painter, widget, factor);
    else if (const auto* spinBox = qstyleoption_cast<const QStyleOptionSpinBox*>(option))
        drawEnlarged(*baseStyle(), element, *spinBox, *painter, widget, factor);
    else if (const auto* comboBox = qstyleoption_cast<const QStyleOptionComboBox*>(option))
        drawEnlarged(*baseStyle(), element, *comboBox, *painter, widget, factor);
    else
        drawEnlarged(*baseStyle(), element, *option, *painter, widget, factor);
}

QRect TScaledStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                                   const QWidget* widget) const {
    const QRect rect = QProxyStyle::subControlRect(control, option, part, widget);
    const qreal factor = scaleFactor();
    // Only the combo box's arrow and edit field change, and not during an enlarged draw, when the
    // base style must get its scale-1 geometry.
    if (control != CC_ComboBox || factor <= 1.0 || enlarging_ || !windowsBase() ||
        (part != SC_ComboBoxArrow && part != SC_ComboBoxEditField))
        return rect;
    // The drop-down button grows to the left by what its enlarged drawing needs; the text makes room.
    const QRect arrow = QProxyStyle::subControlRect(control, option, SC_ComboBoxArrow, widget);
    // An arrow 17 pixels wide at factor 1.5 gives 8.5, rounded to 9: the arrow starts 9 pixels
    // further left and the edit field ends 9 pixels sooner.
    const int extra = qRound(arrow.width() * (factor - 1));
    return part == SC_ComboBoxArrow ? rect.adjusted(-extra, 0, 0, 0) : rect.adjusted(0, 0, -extra, 0);
}

void TScaledStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                      const QWidget* widget) const {
    const qreal factor = scaleFactor();
    const auto* combo = control == CC_ComboBox ? qstyleoption_cast<const QStyleOptionComboBox*>(option) : nullptr;
    if (combo == nullptr || painter == nullptr || factor <= 1.0 || enlarging_ || !windowsBase() ||
        !(combo->subControls & SC_ComboBoxArrow)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The box and its text as the base style draws them, without the drop-down button...
    QStyleOptionComboBox box(*combo);
    // With the arrow bit cleared the base style draws the box without its button.
    box.subControls &= ~SC_ComboBoxArrow;
    QProxyStyle::drawComplexControl(control, &box, painter, widget);
    // ...which is drawn as on a box at scale 1 and enlarged into its room.
    const QRect arrow = subControlRect(control, combo, SC_ComboBoxArrow, widget);
    // From here on this style's overrides pass through, so the base style lays out and draws the
    // scale-1 box by its own geometry.
    const QScopedValueRollback<bool> enlarging(enlarging_, true);
    QStyleOptionComboBox unscaled(*combo);
    unscaled.rect = QRect(0, 0, qRound(combo->rect.width() / factor), qRound(combo->rect.height() / factor));
    unscaled.subControls = SC_ComboBoxArrow;
    const QRect unscaledArrow = baseStyle()->subControlRect(control, &unscaled, SC_ComboBoxArrow, widget);
    painter->save();
    // The clip keeps whatever else the base style paints for the scale-1 box out of the real one;
    // the transform maps the scale-1 arrow's centre onto the centre of the widened room, enlarged
    // by factor.
    painter->setClipRect(arrow, Qt::IntersectClip);
    painter->translate(QRectF(arrow).center());
    painter->scale(factor, factor);
    painter->translate(-QRectF(unscaledArrow).center());
    baseStyle()->drawComplexControl(control, &unscaled, painter, widget);
    painter->restore();
}

} // namespace kelvamor
