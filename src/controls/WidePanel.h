#pragma once

#include "controls/ControlTypes.h"
#include "controls/WideControl.h"

#include <QColor>

namespace kelvamor {

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TPanelBorderStyle { bsPanelNone, bsPanelSingle };

// A bevelled container with a centred UTF-16 caption. Its children are inset by BorderWidth and
// by BevelWidth for each bevel that is not bvNone (the contents margins; layouts follow them).
// With ParentColor it shows its parent's background instead of its own Color.
class TWidePanel : public TWideCustomControl {
    Q_OBJECT
public:
    explicit TWidePanel(QWidget* parent = nullptr);

    TBevelCut BevelInner() const { return BevelInnerValue; }
    void SetBevelInner(TBevelCut value);
    TBevelCut BevelOuter() const { return BevelOuterValue; }
    void SetBevelOuter(TBevelCut value);
    int BevelWidth() const { return BevelWidthValue; }
    void SetBevelWidth(int value);
    int BorderWidth() const { return BorderWidthValue; }
    void SetBorderWidth(int value);
    // bsPanelSingle adds a one-pixel frame around everything.
    TPanelBorderStyle BorderStyle() const { return BorderStyleValue; }
    void SetBorderStyle(TPanelBorderStyle value);
    TAlignment Alignment() const { return AlignmentValue; }
    void SetAlignment(TAlignment value);
    bool FullRepaint() const { return FullRepaintValue; }
    void SetFullRepaint(bool value);
    bool Locked() const { return LockedValue; }
    void SetLocked(bool value) { LockedValue = value; }
    // Default: the button-face colour of the palette.
    QColor Color() const;
    void SetColor(const QColor& value);
    bool ParentColor() const { return ParentColorValue; }
    void SetParentColor(bool value);

    // The client rectangle less border and bevels: where children go.
    QRect ChildArea() const;

    void TextChanged() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Realign();
    int FrameWidth() const;

    TBevelCut BevelInnerValue = bvNone;
    TBevelCut BevelOuterValue = bvRaised;
    int BevelWidthValue = 1;
    int BorderWidthValue = 0;
    TPanelBorderStyle BorderStyleValue = bsPanelNone;
    bool FullRepaintValue = true;
    bool LockedValue = false;
    TAlignment AlignmentValue = taCenter;
    bool ParentColorValue = false;
    QColor ColorValue;
};

} // namespace kelvamor
