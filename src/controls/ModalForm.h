#pragma once

class QWidget;

namespace kelvamor {

// The answer a modal window ends with; the button ids of the message box use the same numbers.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;

// A window that a button's ModalResult can end: the window base class implements it. Setting a
// result other than mrNone ends the window's modal run (ShowModal) with that result.
class TModalForm {
public:
    virtual ~TModalForm() = default;
    virtual TModalResult ModalResult() const = 0;
    virtual void SetModalResult(TModalResult value) = 0;
};

// The window of a control as a TModalForm, or nullptr when its window is not one.
TModalForm* ParentModalForm(QWidget* control);

} // namespace kelvamor
