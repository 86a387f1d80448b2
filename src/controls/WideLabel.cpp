/*
 * Both painting and AutoSize measuring go through DoDrawText (measuring with DT_CALCRECT), so the
 * measured size and the drawn text use the same flags, font and spacing. Each setter ignores an
 * unchanged value, then stores the new one and either resizes (AdjustBounds), repaints, or both;
 * TextChanged does both and refreshes the accessible names. DialogChar moves the focus to the
 * focus control when the caption's accelerator is typed. The label also names that control for
 * accessibility and remembers the name in GivenBuddyName, so later it replaces only a name it gave
 * itself.
 */
#include "controls/WideLabel.h"

#include "controls/AccelChars.h"
#include "controls/LineBreaks.h"
#include "controls/WideCanvas.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace kelvamor {

namespace {

// Any alignment other than right or centre draws on the left.
unsigned LabelAlignmentFlag(TAlignment alignment) {
    switch (alignment) {
    case taRightJustify:
        return DT_RIGHT;
    case taCenter:
        return DT_CENTER;
    default:
        return DT_LEFT;
    }
}

} // namespace

TWideLabel::TWideLabel(QWidget* parent) : TWideGraphicControl(parent) {
    resize(65, 25);
}

// The old control loses its name only if it still holds the one this label gave it; a name set
// elsewhere stays. Clearing GivenBuddyName means the label does not yet count as having named the
// new control.
void TWideLabel::SetFocusControl(QWidget* control) {
    if (FocusControlValue && FocusControlValue != control && FocusControlValue->accessibleName() == GivenBuddyName)
        FocusControlValue->setAccessibleName(QString());
    FocusControlValue = control;
    GivenBuddyName.clear();
    UpdateAccessibleNames();
}

void TWideLabel::SetAlignment(TAlignment value) {
    if (value == AlignmentValue)
        return;
    AlignmentValue = value;
    update();
}

// AdjustBounds does nothing while AutoSize is off, so switching it off keeps the current size.
void TWideLabel::SetAutoSize(bool value) {
    if (value == AutoSizeValue)
        return;
    AutoSizeValue = value;
    AdjustBounds();
}

void TWideLabel::SetLayout(TTextLayout value) {
    if (value == LayoutValue)
        return;
    LayoutValue = value;
    update();
}

// Wrapping changes the measured height and width, so the bounds are adjusted before the repaint.
void TWideLabel::SetWordWrap(bool value) {
    if (value == WordWrapValue)
        return;
    WordWrapValue = value;
    AdjustBounds();
    update();
}

void TWideLabel::SetShowAccelChar(bool value) {
    if (value == ShowAccelCharValue)
        return;
    ShowAccelCharValue = value;
    UpdateAccessibleNames();
    update();
}

void TWideLabel::SetTransparent(bool value) {
    if (value == TransparentValue)
        return;
    TransparentValue = value;
    update();
}

// With ParentColor the colour is read from the palette on each call, so it follows palette
// changes.
QColor TWideLabel::Color() const {
    return ParentColorValue ? palette().color(QPalette::Window) : ColorValue;
}

void TWideLabel::SetColor(const QColor& value) {
    ColorValue = value;
    ParentColorValue = false;
    update();
}

void TWideLabel::SetParentColor(bool value) {
    if (value == ParentColorValue)
        return;
    // If no colour was ever set, the current window colour is taken, so the background looks the
    // same after ParentColor is switched off.
    if (!value && !ColorValue.isValid())
        ColorValue = palette().color(QPalette::Window);
    ParentColorValue = value;
    update();
}

void TWideLabel::TextChanged() {
    AdjustBounds();
    update();
    UpdateAccessibleNames();
}

bool TWideLabel::DialogChar(char16_t character) {
    QWidget* target = FocusControlValue.data();
    // Handled only with a live focus control, an enabled label, accelerators shown and a matching
    // accelerator; the QPointer reads null once the control is destroyed. A refusal returns false,
    // so the key stays available to other targets.
    if (target == nullptr || !isEnabled() || !ShowAccelCharValue || !MatchesAccelChar(character, Caption()))
        return false;
    if (!CanFocus(target))
        return false;
    target->setFocus(Qt::ShortcutFocusReason);
    return true;
}

QSize TWideLabel::sizeHint() const {
    // Measures at the current width, which matters under word wrap, and returns the measured size.
    TMeasureCanvas measure(font());
    QRect r(0, 0, width(), height());
    DoDrawText(measure.Canvas(), r, (WordWrapValue ? DT_WORDBREAK : 0) | DT_EXPANDTABS | DT_CALCRECT);
    return r.size();
}

void TWideLabel::AdjustBounds() {
    if (!AutoSizeValue)
        return;
    TMeasureCanvas measure(font());
    QRect r(0, 0, width(), height());
    const int oldHeight = height();
    // DT_CALCRECT changes r to the text's extent, starting from the label's current size.
    DoDrawText(measure.Canvas(), r, (WordWrapValue ? DT_WORDBREAK : 0) | DT_EXPANDTABS | DT_CALCRECT);
    TAlignment alignment = AlignmentValue;
    // In right-to-left layout left and right swap, so there a left-justified label keeps its right
    // edge.
    if (layoutDirection() == Qt::RightToLeft && alignment != taCenter)
        alignment = alignment == taLeftJustify ? taRightJustify : taLeftJustify;
    int left = x();
    // A right-justified label keeps its right edge: x 100, width 80, text width 50 gives left 130
    // and width 50, so the right edge stays at 180.
    if (alignment == taRightJustify)
        left += width() - r.width();
    // An automatically sized label never gets lower than it is.
    const int newHeight = std::max(r.height(), oldHeight);
    setGeometry(left, y(), r.width(), newHeight);
}

void TWideLabel::DoDrawText(QPainter& canvas, QRect& rect, unsigned format) const {
    QString text = LabelText();
    // An empty label (or a lone marker) still measures one line.
    if ((format & DT_CALCRECT) && (text.isEmpty() || (ShowAccelCharValue && text == QStringLiteral("&"))))
        text += u' ';
    // With accelerators off, DT_NOPREFIX keeps & characters as plain text.
    if (!ShowAccelCharValue)
        format |= DT_NOPREFIX;
    if (layoutDirection() == Qt::RightToLeft)
        format |= DT_RTLREADING;
    canvas.setFont(font());
    // A disabled label draws in the palette's Dark role.
    canvas.setPen(isEnabled() ? palette().color(QPalette::WindowText) : palette().color(QPalette::Dark));
    WideDrawText(canvas, text, -1, true, format, rect);
}

// The caption is broken into lines that fit the width, and each line is drawn at x 0 below the
// last, with y advancing by that line's height. Alignment and Layout play no part here, and a
// transparent label skips the fill.
void TWideLabel::JustifiedPaint(QPainter& canvas) {
    canvas.setFont(font());
    canvas.setPen(isEnabled() ? palette().color(QPalette::WindowText) : palette().color(QPalette::Dark));
    if (!TransparentValue)
        canvas.fillRect(rect(), Color());
    const QString text = Caption();
    TIntegerList starts;
    TIntegerList lengths;
    BreakLines(canvas, text, width(), starts, lengths);
    int y = 0;
    for (int i = 0; i < starts.GetCount(); ++i) {
        const QString line = text.mid(starts.Get(i), lengths.Get(i));
        WideCanvasTextOut(canvas, 0, y, line);
        y += WideCanvasTextHeight(canvas, line);
    }
}

void TWideLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter canvas(this);
    if (WidthJustifyValue && WordWrapValue) {
        JustifiedPaint(canvas);
        return;
    }
    // Only when both Transparent and ParentColor are on is the fill skipped; a transparent label
    // with its own colour still fills.
    if (!(TransparentValue && ParentColorValue))
        canvas.fillRect(rect(), Color());
    const unsigned format = (WordWrapValue ? DT_WORDBREAK : 0) | DT_EXPANDTABS | LabelAlignmentFlag(AlignmentValue);
    QRect r = rect();
    // A centred or bottom layout first measures the text and then moves the rectangle. For a label
    // 40 high and text 16 high, the offset is 24 at the bottom and 12 in the centre.
    if (LayoutValue != tlTop) {
        QRect calc = r;
        DoDrawText(canvas, calc, format | DT_CALCRECT);
        const int offset = height() - calc.height();
        r.translate(0, LayoutValue == tlBottom ? offset : offset / 2);
        // A text taller than the label: the moved rectangle must still hold all of it, or the
        // clipping to the rectangle would hide the lines that should show.
        r.setHeight(std::max(r.height(), calc.height()));
    }
    DoDrawText(canvas, r, format);
}

void TWideLabel::changeEvent(QEvent* event) {
    TWideGraphicControl::changeEvent(event);
    switch (event->type()) {
    // A font change alters the size; the other changes only affect the pen colour or the drawing
    // direction, so they only repaint.
    case QEvent::FontChange:
        AdjustBounds();
        update();
        break;
    case QEvent::EnabledChange:
    case QEvent::PaletteChange:
    case QEvent::LayoutDirectionChange:
        update();
        break;
    default:
        break;
    }
}

void TWideLabel::mouseReleaseEvent(QMouseEvent* event) {
    TWideGraphicControl::mouseReleaseEvent(event);
    // The click fires only when the left button is released inside the label, so dragging out
    // before releasing cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
        OnClick();
}

void TWideLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    TWideGraphicControl::mouseDoubleClickEvent(event);
    // Unlike the click, the double click does not check the position.
    if (event->button() == Qt::LeftButton && OnDblClick)
        OnDblClick();
}

void TWideLabel::UpdateAccessibleNames() {
    // When accelerators are shown the & markers are stripped, so they are not part of the name.
    const QString spoken = ShowAccelCharValue ? StripAccelChars(Caption()) : Caption();
    setAccessibleName(spoken);
    QWidget* buddy = FocusControlValue.data();
    if (buddy == nullptr)
        return;
    // A name the control was given by someone else stays.
    if (buddy->accessibleName().isEmpty() || buddy->accessibleName() == GivenBuddyName) {
        buddy->setAccessibleName(spoken);
        GivenBuddyName = spoken;
    }
}

} // namespace kelvamor
