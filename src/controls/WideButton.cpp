/*
 * Implements the push button's keys and clicks: Enter and Escape come in through DialogKey and the
 * Alt-accelerator through DialogChar. Both end in Qt's click(), whose clicked signal runs Click,
 * which sets the enclosing modal form's result and then runs OnClick. Which button is drawn as the
 * default is worked out again on every application focus change and whenever SetDefault runs, with
 * each button passing Active() to SetButtonStyle.
 */
#include "controls/WideButton.h"

#include "controls/AccelChars.h"

#include <QApplication>
#include <QKeyEvent>

namespace kelvamor {

TWideButton::TWideButton(QWidget* parent) : TWideButtonControl<QPushButton>(parent) {
    resize(75, 25);
    // Enter is the window's business (DialogKeys), never the button's own.
    setAutoDefault(false);
    connect(this, &QAbstractButton::clicked, this, [this] { Click(); });
    FocusConnection = connect(qApp, &QApplication::focusChanged, this, [this] { UpdateActive(); });
}

TWideButton::~TWideButton() {
    disconnect(FocusConnection);
}

void TWideButton::SetDefault(bool value) {
    DefaultValue = value;
    // Every button of the window looks again at which one is the default now.
    for (TWideButton* button : window()->findChildren<TWideButton*>())
        if (button->window() == window())
            button->UpdateActive();
    // findChildren never lists the window itself, so this call covers a button that is its own
    // window.
    UpdateActive();
}

bool TWideButton::Active() const {
    const QWidget* focus = window()->focusWidget();
    // When the focus is on any button, that button is the only active one, whatever the Default
    // flags say.
    if (qobject_cast<const TWideButton*>(focus) != nullptr)
        return focus == this;
    return DefaultValue;
}

void TWideButton::Click() {
    if (TModalForm* form = ParentModalForm(this))
        form->SetModalResult(ModalResultValue);
    if (OnClick)
        OnClick();
}

bool TWideButton::DialogKey(int key, Qt::KeyboardModifiers modifiers) {
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool escape = key == Qt::Key_Escape;
    if (!((enter && Active()) || (escape && CancelValue)) || !CanFocus(this))
        return false;
    // click() emits clicked, so a key takes the same path through Click as a mouse click.
    click();
    return true;
}

bool TWideButton::DialogChar(char16_t character) {
    if (!MatchesAccelChar(character, text()) || !CanFocus(this))
        return false;
    click();
    return true;
}

void TWideButton::SetButtonStyle(bool asDefault) {
    if (asDefault != isDefault())
        setDefault(asDefault);
}

void TWideButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Because it is ignored, Enter goes on to the parent widgets instead of clicking the
        // focused button.
        event->ignore();
        return;
    }
    TWideButtonControl<QPushButton>::keyPressEvent(event);
}

void TWideButton::UpdateActive() {
    SetButtonStyle(Active());
}

} // namespace kelvamor
