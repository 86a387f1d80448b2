#pragma once

#include <functional>

#include <QLineEdit>
#include <QString>

#include "controls/ControlEvent.h"
#include "controls/WideControl.h"

namespace kelvamor {

enum class TBorderStyle { bsNone, bsSingle };
enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

class TWideEditControl;
using TEditChangeEvent = TControlEvent<void(TWideEditControl* sender)>;

// The single-line text entry of the program: UTF-16 text, selection, length limit, read-only and
// password modes, forced letter case, change notification and the clipboard commands. Setters
// change nothing (and notify nothing) when given the current value. Its caption is its text.
class TWideEditControl : public TWideWinControl<QLineEdit> {
    Q_OBJECT

public:
    explicit TWideEditControl(QWidget* parent = nullptr);

    // Fires after every change of the text, typed or set, but not while the control applies its
    // own settings (a forced letter case converting the text).
    TEditChangeEvent OnChange;

    QString Text() const { return text(); }
    void SetText(const QString& value);

    // 0: no limit.
    int MaxLength() const { return MaxLengthValue; }
    void SetMaxLength(int value);
    TBorderStyle BorderStyle() const { return BorderStyleValue; }
    void SetBorderStyle(TBorderStyle value);
    // Shows every character as the system's password character.
    bool PasswordChar() const { return PasswordCharValue; }
    void SetPasswordChar(bool value);
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool value);
    // The height follows the font (with a border): the font's line height plus 8 pixels.
    bool AutoSize() const { return AutoSizeValue; }
    void SetAutoSize(bool value);
    // Entering the control by keyboard selects the whole text; a mouse click places the caret.
    bool AutoSelect() const { return AutoSelectValue; }
    void SetAutoSelect(bool value) { AutoSelectValue = value; }
    // The selection is kept but not shown while the control has no focus.
    bool HideSelection() const { return HideSelectionValue; }
    void SetHideSelection(bool value);
    // Kept for the settings' sake; names need no OEM round trip here.
    bool OEMConvert() const { return OEMConvertValue; }
    void SetOEMConvert(bool value) { OEMConvertValue = value; }
    TEditCharCase CharCase() const { return CharCaseValue; }
    void SetCharCase(TEditCharCase value);

    bool IsModified() const { return isModified(); }
    void SetModified(bool value) { setModified(value); }

    // Positions count UTF-16 units from 0; the start is the lower end whichever way the
    // selection was made.
    int SelectionStart() const;
    void SetSelectionStart(int value);
    int SelectionLength() const;
    // Keeps the start; the caret moves to the end of the selection and into view.
    void SetSelectionLength(int value);
    QString SelectedText() const;
    // The selection in the current language's 8-bit code page, cut to size - 1 bytes (never
    // inside a character), followed by a zero; returns the bytes copied without the zero.
    int GetSelTextBuf(char* buffer, int size) const;

    void Clear();
    // Deletes the selected text.
    void ClearSelection();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void SelectAll();

    // The height the height rule gives for the current font.
    int AutoHeight() const;

    QString WindowText() const override { return text(); }
    void SetWindowText(const QString& value) override { SetText(value); }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // From the anchor towards the caret: a negative length runs backwards.
    struct TSelection {
        int Start = 0;
        int Length = 0;
    };

    void ApplyHeightRule();
    void ApplyCharCase();
    void Change();
    TSelection CurrentSelection() const;
    void ApplySelection(TSelection selection);
    bool SelectionHidden() const { return HideSelectionValue && !hasFocus() && HasKeptSelection; }

    int MaxLengthValue = 0;
    TBorderStyle BorderStyleValue = TBorderStyle::bsSingle;
    bool PasswordCharValue = false;
    bool AutoSizeValue = true;
    bool AutoSelectValue = true;
    bool HideSelectionValue = true;
    bool OEMConvertValue = false;
    TEditCharCase CharCaseValue = TEditCharCase::ecNormal;
    // Set while the control applies its own settings: no change notification then.
    bool Creating = false;
    // The selection while it is hidden (no focus, HideSelection).
    TSelection KeptSelection;
    bool HasKeptSelection = false;
};

} // namespace kelvamor
