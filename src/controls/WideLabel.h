#pragma once

#include "controls/ControlEvent.h"
#include "controls/ControlTypes.h"
#include "controls/DialogKeys.h"
#include "controls/WideControl.h"

#include <QColor>
#include <QPointer>

#include <functional>

namespace kelvamor {

// The library's text label: draws its UTF-16 caption with alignment, vertical layout, word wrap
// and an accelerator that moves the focus to FocusControl (whose accessible name it becomes).
// With WordWrap and WidthJustify it breaks its lines itself (BreakLines) and draws them one below
// the other. With AutoSize it takes the size of its text but never gets lower than it is.
class TWideLabel : public TWideGraphicControl, public TDialogKeyTarget {
    Q_OBJECT
public:
    explicit TWideLabel(QWidget* parent = nullptr);

    QWidget* FocusControl() const { return FocusControlValue.data(); }
    void SetFocusControl(QWidget* control);
    TAlignment Alignment() const { return AlignmentValue; }
    void SetAlignment(TAlignment value);
    bool AutoSize() const { return AutoSizeValue; }
    virtual void SetAutoSize(bool value);
    TTextLayout Layout() const { return LayoutValue; }
    void SetLayout(TTextLayout value);
    bool WordWrap() const { return WordWrapValue; }
    void SetWordWrap(bool value);
    bool ShowAccelChar() const { return ShowAccelCharValue; }
    void SetShowAccelChar(bool value);
    // A plain setting: changing it does not repaint.
    bool WidthJustify() const { return WidthJustifyValue; }
    void SetWidthJustify(bool value) { WidthJustifyValue = value; }
    // A transparent label leaves its background to its parent.
    bool Transparent() const { return TransparentValue; }
    void SetTransparent(bool value);
    // The background colour; ParentColor (the default) takes the parent's window colour.
    QColor Color() const;
    void SetColor(const QColor& value);
    bool ParentColor() const { return ParentColorValue; }
    void SetParentColor(bool value);

    // The text the label draws (its caption).
    virtual QString LabelText() const { return Caption(); }

    void TextChanged() override;
    QAccessible::Role AccessibleRole() const override { return QAccessible::StaticText; }
    QWidget* LabelledControl() const override { return FocusControl(); }
    bool DialogChar(char16_t character) override;
    QSize sizeHint() const override;

    TControlEvent<void()> OnClick;
    TControlEvent<void()> OnDblClick;

protected:
    // Resizes to the text when AutoSize is on: keeps the top (and the right edge when right
    // aligned), never lowers the label.
    virtual void AdjustBounds();
    // Draws or (DT_CALCRECT) measures the text in rect.
    virtual void DoDrawText(QPainter& canvas, QRect& rect, unsigned format) const;
    void JustifiedPaint(QPainter& canvas);

    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void UpdateAccessibleNames();

    QPointer<QWidget> FocusControlValue;
    TAlignment AlignmentValue = taLeftJustify;
    bool AutoSizeValue = true;
    TTextLayout LayoutValue = tlTop;
    bool WordWrapValue = false;
    bool ShowAccelCharValue = true;
    bool WidthJustifyValue = true;
    bool TransparentValue = true;
    bool ParentColorValue = true;
    QColor ColorValue;
    // The accessible name this label gave its focus control, to replace it when the caption changes.
    QString GivenBuddyName;
};

} // namespace kelvamor
