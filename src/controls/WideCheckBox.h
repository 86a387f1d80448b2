#pragma once

#include "controls/ControlEvent.h"
#include "controls/ControlTypes.h"
#include "controls/WideButtonControl.h"

#include <QCheckBox>

#include <functional>

namespace kelvamor {

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// The library's check box, with three states. A click (mouse, Space, Alt+accelerator) toggles:
// unchecked → grayed (with AllowGrayed) or checked, checked → unchecked, grayed → checked. Every
// change of State, from the user or from code, runs OnClick. The caption is bold while checked.
class TWideCheckBox : public TWideButtonControl<QCheckBox> {
    Q_OBJECT
public:
    explicit TWideCheckBox(QWidget* parent = nullptr);

    // taRightJustify (the default) puts the caption right of the box, taLeftJustify left of it.
    TAlignment Alignment() const { return AlignmentValue; }
    void SetAlignment(TAlignment value);
    bool AllowGrayed() const { return AllowGrayedValue; }
    void SetAllowGrayed(bool value) { AllowGrayedValue = value; }
    TCheckBoxState State() const { return StateValue; }
    // A new state is shown and runs Click; in any case the font follows the parent's again, bold
    // when checked.
    void SetState(TCheckBoxState value);
    bool Checked() const override { return StateValue == cbChecked; }
    void SetChecked(bool value) override { SetState(value ? cbChecked : cbUnchecked); }

    virtual void Toggle();
    virtual void Click();

    bool DialogChar(char16_t character) override;

    TControlEvent<void()> OnClick;

protected:
    void nextCheckState() override;
    void changeEvent(QEvent* event) override;

private:
    void ApplyCheckedFont();
    void ApplyAlignment();

    TAlignment AlignmentValue = taRightJustify;
    bool AllowGrayedValue = false;
    TCheckBoxState StateValue = cbUnchecked;
};

} // namespace kelvamor
