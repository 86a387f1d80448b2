/*
 * Draws nested bands from the outside in (a single line, the outer bevel, a border in the panel
 * colour, the inner bevel), then the background and a caption line. FrameWidth adds up the same
 * bands, and Realign turns that total into content margins so child controls sit inside the frame;
 * setters that change the frame call Realign and then repaint. Without a caption and FullRepaint,
 * a resize repaints only the right and bottom strips that change.
 */
#include "controls/WidePanel.h"

#include "controls/AccelChars.h"
#include "controls/WideCanvas.h"

#include <QPainter>
#include <QResizeEvent>

namespace kelvamor {

namespace {

// Any alignment other than left or right centres the caption.
unsigned PanelAlignmentFlag(TAlignment alignment) {
    switch (alignment) {
    case taLeftJustify:
        return DT_LEFT;
    case taRightJustify:
        return DT_RIGHT;
    default:
        return DT_CENTER;
    }
}

// A 3-D frame of `width` one-pixel outlines, each shrinking r by one pixel on every side.
void Frame3D(QPainter& canvas, QRect& r, const QColor& top, const QColor& bottom, int width) {
    // Right and bottom are drawn after top and left, so the two far corners take the bottom
    // colour; drawing stops early once r runs empty.
    for (int i = 0; i < width && r.width() > 0 && r.height() > 0; ++i) {
        const int left = r.left();
        const int right = r.left() + r.width() - 1;
        const int upper = r.top();
        const int lower = r.top() + r.height() - 1;
        canvas.fillRect(left, upper, r.width(), 1, top);
        canvas.fillRect(left, upper, 1, r.height(), top);
        canvas.fillRect(left, lower, r.width(), 1, bottom);
        canvas.fillRect(right, upper, 1, r.height(), bottom);
        r.adjust(1, 1, -1, -1);
    }
}

} // namespace

TWidePanel::TWidePanel(QWidget* parent) : TWideCustomControl(parent) {
    resize(185, 41);
    Realign();
}

void TWidePanel::SetBevelInner(TBevelCut value) {
    BevelInnerValue = value;
    Realign();
    update();
}

void TWidePanel::SetBevelOuter(TBevelCut value) {
    BevelOuterValue = value;
    Realign();
    update();
}

void TWidePanel::SetBevelWidth(int value) {
    // Bevels are at least 1 pixel wide and borders at least 0.
    BevelWidthValue = std::max(value, 1);
    Realign();
    update();
}

void TWidePanel::SetBorderWidth(int value) {
    BorderWidthValue = std::max(value, 0);
    Realign();
    update();
}

void TWidePanel::SetBorderStyle(TPanelBorderStyle value) {
    if (value == BorderStyleValue)
        return;
    BorderStyleValue = value;
    Realign();
    update();
}

void TWidePanel::SetFullRepaint(bool value) {
    FullRepaintValue = value;
    Realign();
}

void TWidePanel::SetAlignment(TAlignment value) {
    AlignmentValue = value;
    update();
}

QColor TWidePanel::Color() const {
    // Without ParentColor, the panel uses its own colour, or the Button role when none was set.
    if (ParentColorValue)
        return palette().color(QPalette::Window);
    return ColorValue.isValid() ? ColorValue : palette().color(QPalette::Button);
}

void TWidePanel::SetColor(const QColor& value) {
    ColorValue = value;
    ParentColorValue = false;
    update();
}

void TWidePanel::SetParentColor(bool value) {
    ParentColorValue = value;
    update();
}

QRect TWidePanel::ChildArea() const {
    return contentsRect();
}

void TWidePanel::TextChanged() {
    setAccessibleName(StripAccelChars(Caption()));
    Realign();
    update();
}

int TWidePanel::FrameWidth() const {
    // Border 2, both bevels of width 1 and a single line give 2 + 1 + 1 + 1 = 5 pixels on each
    // side.
    int width = BorderWidthValue;
    if (BevelOuterValue != bvNone)
        width += BevelWidthValue;
    if (BevelInnerValue != bvNone)
        width += BevelWidthValue;
    if (BorderStyleValue == bsPanelSingle)
        width += 1;
    return width;
}

void TWidePanel::Realign() {
    const int frame = FrameWidth();
    setContentsMargins(frame, frame, frame, frame);
    // Without a caption and full repainting, a resize repaints only what changes (resizeEvent).
    setAttribute(Qt::WA_StaticContents, !FullRepaintValue && Caption().isEmpty());
}

void TWidePanel::paintEvent(QPaintEvent* /*event*/) {
    QPainter canvas(this);
    QRect r = rect();
    const QColor light = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);
    if (BorderStyleValue == bsPanelSingle)
        Frame3D(canvas, r, palette().color(QPalette::Shadow), palette().color(QPalette::Shadow), 1);
    if (BevelOuterValue != bvNone) {
        const bool lowered = BevelOuterValue == bvLowered;
        Frame3D(canvas, r, lowered ? shadow : light, lowered ? light : shadow, BevelWidthValue);
    }
    // The border band is drawn in the panel colour, so it shows as the space between the two
    // bevels.
    Frame3D(canvas, r, Color(), Color(), BorderWidthValue);
    if (BevelInnerValue != bvNone) {
        const bool lowered = BevelInnerValue == bvLowered;
        Frame3D(canvas, r, lowered ? shadow : light, lowered ? light : shadow, BevelWidthValue);
    }
    // Taking the parent's colour shows the parent's own background (a themed page, a gradient).
    if (!ParentColorValue)
        canvas.fillRect(r, Color());

    const QString caption = Caption();
    if (caption.isEmpty())
        return;
    canvas.setFont(font());
    // The text colour role matches where the background comes from: the window roles with
    // ParentColor, the button roles without.
    canvas.setPen(palette().color(ParentColorValue ? QPalette::WindowText : QPalette::ButtonText));
    const int lineHeight = WideCanvasTextHeight(canvas, QStringLiteral("W"));
    QRect line(r.left(), (2 * r.top() + r.height() - lineHeight) / 2, r.width(), lineHeight);
    unsigned format = PanelAlignmentFlag(AlignmentValue) | DT_EXPANDTABS | DT_VCENTER;
    if (layoutDirection() == Qt::RightToLeft)
        format |= DT_RTLREADING;
    WideDrawText(canvas, caption, -1, false, format, line);
}

void TWidePanel::resizeEvent(QResizeEvent* event) {
    TWideCustomControl::resizeEvent(event);
    Realign();
    // A caption is laid out against the whole width and height, so any resize repaints everything.
    if (FullRepaintValue || !Caption().isEmpty()) {
        update();
        return;
    }
    // Only the strips that change: the old and the new right and bottom frame.
    const int b = FrameWidth();
    if (b < 1)
        return;
    const QSize old = event->oldSize();
    const QSize now = event->size();
    if (old.width() != now.width()) {
        // Growing from width 100 to 120 with a frame of 5 gives from 94, so the repaint covers the
        // old right frame at 95 to 99 and everything to the new edge.
        const int from = std::min(old.width(), now.width()) - b - 1;
        update(QRect(from, 0, now.width() - from, now.height()));
    }
    if (old.height() != now.height()) {
        const int from = std::min(old.height(), now.height()) - b - 1;
        update(QRect(0, from, now.width(), now.height() - from));
    }
}

} // namespace kelvamor
