#pragma once

#include "controls/ControlEvent.h"
#include "controls/ModalForm.h"
#include "controls/WideButtonControl.h"

#include <QPushButton>

#include <functional>

namespace kelvamor {

// The library's push button. Enter clicks the focused button, or the Default one when the focus
// is on a control that is no button; Escape clicks the Cancel button (neither with Shift, Ctrl
// or Alt); Alt+accelerator clicks it. A click first sets the window's ModalResult (which ends a
// modal run of a TModalForm window), then runs OnClick.
class TWideButton : public TWideButtonControl<QPushButton> {
    Q_OBJECT
public:
    explicit TWideButton(QWidget* parent = nullptr);
    ~TWideButton() override;

    bool Default() const { return DefaultValue; }
    void SetDefault(bool value);
    bool Cancel() const { return CancelValue; }
    void SetCancel(bool value) { CancelValue = value; }
    TModalResult ModalResult() const { return ModalResultValue; }
    void SetModalResult(TModalResult value) { ModalResultValue = value; }
    // Whether Enter clicks this button now (and it is drawn as the default button).
    bool Active() const;

    virtual void Click();

    bool DialogKey(int key, Qt::KeyboardModifiers modifiers) override;
    bool DialogChar(char16_t character) override;

    TControlEvent<void()> OnClick;

protected:
    // Draws the button as the default one or not.
    virtual void SetButtonStyle(bool asDefault);
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Re-evaluates, for the focus of this button's window, which button is the default one.
    void UpdateActive();

    // To the application's focus changes; cut first thing in the destructor, because focus moves
    // while a window's controls are destroyed one after the other.
    QMetaObject::Connection FocusConnection;
    bool DefaultValue = false;
    bool CancelValue = false;
    TModalResult ModalResultValue = mrNone;
};

} // namespace kelvamor
