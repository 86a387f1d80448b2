/*
 * Keeps the check state in StateValue and drives Qt from it. Qt's nextCheckState (mouse, Space)
 * and the Alt-accelerator both call Toggle, which picks the next state and hands it to SetState.
 * SetState is the one place that sets Qt's tristate flag and check state and fires Click. The
 * caption's side is set through the layout direction relative to the parent, and it is applied
 * again when the parent changes.
 */
#include "controls/WideCheckBox.h"

#include "controls/AccelChars.h"

#include <QEvent>

namespace kelvamor {

namespace {

Qt::CheckState QtState(TCheckBoxState state) {
    switch (state) {
    case cbChecked:
        return Qt::Checked;
    case cbGrayed:
        return Qt::PartiallyChecked;
    default:
        return Qt::Unchecked;
    }
}

} // namespace

TWideCheckBox::TWideCheckBox(QWidget* parent) : TWideButtonControl<QCheckBox>(parent) {
    resize(97, 17);
    ApplyCheckedFont();
}

void TWideCheckBox::SetAlignment(TAlignment value) {
    if (value == AlignmentValue)
        return;
    AlignmentValue = value;
    ApplyAlignment();
}

void TWideCheckBox::SetState(TCheckBoxState value) {
    if (value != StateValue) {
        StateValue = value;
        // Tristate stays on while a grayed state is shown, so Qt can display it even when
        // AllowGrayed is off.
        setTristate(AllowGrayedValue || value == cbGrayed);
        setCheckState(QtState(value));
        Click();
    }
    ApplyCheckedFont();
}

void TWideCheckBox::Toggle() {
    switch (StateValue) {
    case cbUnchecked:
        SetState(AllowGrayedValue ? cbGrayed : cbChecked);
        break;
    case cbChecked:
        SetState(cbUnchecked);
        break;
    case cbGrayed:
        SetState(cbChecked);
        break;
    }
}

void TWideCheckBox::Click() {
    if (OnClick)
        OnClick();
}

bool TWideCheckBox::DialogChar(char16_t character) {
    if (!MatchesAccelChar(character, Caption()) || !CanFocus(this))
        return false;
    setFocus(Qt::ShortcutFocusReason);
    // The accelerator counts as handled even when the focus did not arrive and nothing toggles.
    if (window()->focusWidget() == this)
        Toggle();
    return true;
}

// Replacing Qt's own step keeps Qt from advancing its state by itself, so the order always follows
// Toggle.
void TWideCheckBox::nextCheckState() {
    Toggle();
}

void TWideCheckBox::changeEvent(QEvent* event) {
    TWideButtonControl<QCheckBox>::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
        ApplyAlignment();
}

void TWideCheckBox::ApplyCheckedFont() {
    // Only the weight is the box's own: face and size keep following the parent.
    QFont weight;
    weight.setBold(StateValue == cbChecked);
    setFont(weight);
}

void TWideCheckBox::ApplyAlignment() {
    if (AlignmentValue == taLeftJustify) {
        const QWidget* parent = parentWidget();
        const bool parentRightToLeft = parent ? parent->layoutDirection() == Qt::RightToLeft : false;
        // The direction is the opposite of the parent's: in a left-to-right parent the box runs
        // right to left, which puts the caption on its left.
        setLayoutDirection(parentRightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
    } else {
        // The parent's direction is inherited again.
        unsetLayoutDirection();
    }
}

} // namespace kelvamor
