/*
 * Implements the library's single-line edit on QLineEdit, adding a forced letter case, an optional
 * fixed auto height, a length limit where 0 means unlimited, and a hidden selection. When
 * HideSelection is on and the edit loses the focus, the selection is stored in KeptSelection and
 * removed from view. KeptSelection holds a start and a signed length, negative when the caret is
 * at the start. While SelectionHidden holds, the selection getters read KeptSelection, and
 * focus-in or the clipboard operations put it back before acting. The Creating flag silences
 * Change, and so OnChange, while the constructor and ApplyCharCase set text from code.
 */
#include "controls/WideEditControl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include <QEvent>
#include <QFocusEvent>
#include <QValidator>

#include "localization/GlobalLanguageManager.h"
#include "support/WideStrings.h"

namespace kelvamor {

namespace {

// Only ecUpperCase and ecLowerCase convert, through the library's wide case routines; ecNormal
// returns the text unchanged.
QString InCase(const QString& text, TEditCharCase charCase) {
    switch (charCase) {
    case TEditCharCase::ecUpperCase:
        return QString::fromStdU16String(WideToUpper(text.toStdU16String()));
    case TEditCharCase::ecLowerCase:
        return QString::fromStdU16String(WideToLower(text.toStdU16String()));
    case TEditCharCase::ecNormal:
        break;
    }
    return text;
}

// Turns whatever is typed or set into the forced letter case; the length never changes, so the
// caret stays where it is.
class TCharCaseValidator final : public QValidator {
public:
    TCharCaseValidator(TEditCharCase charCase, QObject* parent) : QValidator(parent), CharCase(charCase) {}

    // Always Acceptable: the input is rewritten in place, not rejected, so typing a lowercase
    // letter under ecUpperCase inserts its capital.
    State validate(QString& input, int&) const override {
        input = InCase(input, CharCase);
        return Acceptable;
    }

private:
    TEditCharCase CharCase;
};

// Mouse clicks, window activation and popups do not count as keyboard entry; every other reason,
// such as Tab or a shortcut, does.
bool IsKeyboardEntry(Qt::FocusReason reason) {
    return reason != Qt::MouseFocusReason && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

TWideEditControl::TWideEditControl(QWidget* parent) : TWideWinControl<QLineEdit>(parent) {
    Creating = true;
    resize(121, 25);
    setFrame(true);
    setFocusPolicy(Qt::StrongFocus);
    // MaxLength 0 stands for no limit, so the line edit gets the largest int in place of its own
    // default.
    setMaxLength(std::numeric_limits<int>::max());
    // Creating stays true until the constructor ends, so no OnChange runs for text set here.
    connect(this, &QLineEdit::textChanged, this, [this] { Change(); });
    ApplyHeightRule();
    Creating = false;
}

void TWideEditControl::SetText(const QString& value) {
    // An equal text returns early. A new text drops the kept selection, whose positions belong to
    // the old text.
    if (value == text()) {
        return;
    }
    HasKeptSelection = false;
    setText(value);
}

void TWideEditControl::SetMaxLength(int value) {
    value = std::max(0, value);
    if (value == MaxLengthValue) {
        return;
    }
    MaxLengthValue = value;
    setMaxLength(value == 0 ? std::numeric_limits<int>::max() : value);
}

void TWideEditControl::SetBorderStyle(TBorderStyle value) {
    if (value == BorderStyleValue) {
        return;
    }
    BorderStyleValue = value;
    setFrame(value == TBorderStyle::bsSingle);
    ApplyHeightRule();
}

void TWideEditControl::SetPasswordChar(bool value) {
    if (value == PasswordCharValue) {
        return;
    }
    PasswordCharValue = value;
    setEchoMode(value ? QLineEdit::Password : QLineEdit::Normal);
}

void TWideEditControl::SetReadOnly(bool value) {
    if (value != isReadOnly()) {
        setReadOnly(value);
    }
}

void TWideEditControl::SetAutoSize(bool value) {
    if (value == AutoSizeValue) {
        return;
    }
    AutoSizeValue = value;
    ApplyHeightRule();
}

void TWideEditControl::SetHideSelection(bool value) {
    if (value == HideSelectionValue) {
        return;
    }
    HideSelectionValue = value;
    // Turning HideSelection off while the edit is unfocused shows a kept selection at once.
    if (!value && HasKeptSelection && !hasFocus()) {
        // Shown from now on.
        HasKeptSelection = false;
        ApplySelection(KeptSelection);
    }
}

void TWideEditControl::SetCharCase(TEditCharCase value) {
    if (value == CharCaseValue) {
        return;
    }
    CharCaseValue = value;
    QValidator* old = const_cast<QValidator*>(validator());
    setValidator(value == TEditCharCase::ecNormal ? nullptr : new TCharCaseValidator(value, this));
    // The old validator is deleted only after the new one is set, so the line edit never points at
    // a deleted validator.
    delete old;
    // Text already in the edit is converted too, not only what is typed next.
    ApplyCharCase();
}

int TWideEditControl::SelectionStart() const {
    const TSelection selection = SelectionHidden() ? KeptSelection : CurrentSelection();
    // Start is the lower end of the signed selection: {5, -3} gives 2.
    return std::min(selection.Start, selection.Start + selection.Length);
}

void TWideEditControl::SetSelectionStart(int value) {
    HasKeptSelection = false;
    setCursorPosition(std::clamp(value, 0, static_cast<int>(text().size())));
}

int TWideEditControl::SelectionLength() const {
    const TSelection selection = SelectionHidden() ? KeptSelection : CurrentSelection();
    return std::abs(selection.Length);
}

void TWideEditControl::SetSelectionLength(int value) {
    const int start = SelectionStart();
    // The clamp keeps start plus length within 0..text length. With start 2 in a 5-character text,
    // 10 becomes 3 and -4 becomes -2.
    const int length = std::clamp(value, -start, static_cast<int>(text().size()) - start);
    // When unfocused with HideSelection on, the selection is only stored and the caret moved to
    // its end; focus-in shows it.
    if (HideSelectionValue && !hasFocus()) {
        KeptSelection = {start, length};
        HasKeptSelection = length != 0;
        setCursorPosition(start + length);
        return;
    }
    setSelection(start, length);
}

QString TWideEditControl::SelectedText() const {
    return text().mid(SelectionStart(), SelectionLength());
}

int TWideEditControl::GetSelTextBuf(char* buffer, int size) const {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    const std::u16string selected = SelectedText().toStdU16String();
    std::string bytes;
    // One byte of the buffer is kept for the terminating zero. Only whole characters whose
    // LangWideToAnsi bytes fit are copied, so a multi-byte piece is never cut. The return value
    // counts the bytes written, without the zero.
    const auto room = static_cast<std::size_t>(size - 1);
    for (std::size_t i = 0; i < selected.size();) {
        // A surrogate pair is one character.
        const std::size_t units =
            (i + 1 < selected.size() && QChar::isHighSurrogate(selected[i]) && QChar::isLowSurrogate(selected[i + 1]))
                ? 2
                : 1;
        const std::string piece = LangWideToAnsi(selected.substr(i, units));
        if (bytes.size() + piece.size() > room) {
            break;
        }
        bytes += piece;
        i += units;
    }
    std::memcpy(buffer, bytes.data(), bytes.size());
    buffer[bytes.size()] = '\0';
    return static_cast<int>(bytes.size());
}

void TWideEditControl::Clear() {
    HasKeptSelection = false;
    clear();
}

void TWideEditControl::ClearSelection() {
    if (isReadOnly()) {
        return;
    }
    // A hidden selection is put back first, so del() removes what SelectedText reports.
    if (SelectionHidden()) {
        ApplySelection(KeptSelection);
        HasKeptSelection = false;
    }
    if (hasSelectedText()) {
        del();
    }
}

void TWideEditControl::CopyToClipboard() {
    // A hidden selection is selected just long enough to copy, then deselected; the kept selection
    // stays for the next focus-in.
    if (SelectionHidden()) {
        ApplySelection(KeptSelection);
        copy();
        deselect();
        return;
    }
    copy();
}

void TWideEditControl::CutToClipboard() {
    if (isReadOnly()) {
        return;
    }
    if (SelectionHidden()) {
        ApplySelection(KeptSelection);
        HasKeptSelection = false;
    }
    cut();
}

void TWideEditControl::PasteFromClipboard() {
    if (isReadOnly()) {
        return;
    }
    if (SelectionHidden()) {
        ApplySelection(KeptSelection);
        HasKeptSelection = false;
    }
    paste();
}

void TWideEditControl::SelectAll() {
    // When unfocused with HideSelection on, the whole text is only stored; an empty text keeps
    // nothing.
    if (HideSelectionValue && !hasFocus()) {
        KeptSelection = {0, static_cast<int>(text().size())};
        HasKeptSelection = KeptSelection.Length > 0;
        return;
    }
    selectAll();
}

int TWideEditControl::AutoHeight() const {
    // The font's line height plus eight border pixels, but never less than the style needs.
    return std::max(fontMetrics().height() + 8, QLineEdit::sizeHint().height());
}

void TWideEditControl::focusInEvent(QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    const bool hadSelection = hasSelectedText();
    const int caret = cursorPosition();
    QLineEdit::focusInEvent(event);
    // AutoSelect selects all only on keyboard entry. Otherwise a kept selection returns unless a
    // mouse click placed the caret. In every case the kept selection is dropped at the end.
    if (AutoSelectValue && IsKeyboardEntry(reason)) {
        selectAll();
    } else if (HasKeptSelection && reason != Qt::MouseFocusReason) {
        ApplySelection(KeptSelection);
    } else if (!AutoSelectValue && !hadSelection && hasSelectedText()) {
        // The line edit selects everything on Tab by itself; without AutoSelect the caret stays.
        setCursorPosition(caret);
    }
    HasKeptSelection = false;
}

void TWideEditControl::focusOutEvent(QFocusEvent* event) {
    // The selection is read before the base handler runs. An empty selection has nothing to keep
    // or restore.
    const TSelection selection = CurrentSelection();
    QLineEdit::focusOutEvent(event);
    if (selection.Length == 0) {
        return;
    }
    if (HideSelectionValue) {
        KeptSelection = selection;
        HasKeptSelection = true;
        if (hasSelectedText()) {
            const int caret = cursorPosition();
            deselect();
            setCursorPosition(caret);
        }
    } else if (!hasSelectedText()) {
        // Without HideSelection, a selection the base handler removed is put back, so it stays
        // visible while the edit is unfocused.
        ApplySelection(selection);
    }
}

void TWideEditControl::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        ApplyHeightRule();
    }
}

void TWideEditControl::ApplyHeightRule() {
    // Only an autosized edit with a single border is fixed to AutoHeight; otherwise both height
    // limits are lifted.
    if (AutoSizeValue && BorderStyleValue == TBorderStyle::bsSingle) {
        setFixedHeight(AutoHeight());
    } else {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

void TWideEditControl::ApplyCharCase() {
    const QString converted = InCase(text(), CharCaseValue);
    if (converted == text()) {
        return;
    }
    const TSelection selection = CurrentSelection();
    const bool modified = isModified();
    // setText would emit textChanged and run OnChange, and it resets the modified flag and the
    // selection. Creating silences OnChange; the modified flag and selection are saved and
    // restored.
    Creating = true;
    setText(converted);
    Creating = false;
    setModified(modified);
    ApplySelection(selection);
}

void TWideEditControl::Change() {
    if (Creating) {
        return;
    }
    if (OnChange) {
        OnChange(this);
    }
}

TWideEditControl::TSelection TWideEditControl::CurrentSelection() const {
    if (!hasSelectedText()) {
        return {cursorPosition(), 0};
    }
    // The selection runs from its start towards the caret.
    const int start = selectionStart();
    const int length = static_cast<int>(selectedText().size());
    // When the caret sits at the selection's start, the length is negative: selecting 3..6
    // backwards gives {6, -3}.
    return cursorPosition() == start ? TSelection{start + length, -length} : TSelection{start, length};
}

void TWideEditControl::ApplySelection(TSelection selection) {
    if (selection.Length == 0) {
        // A zero length only places the caret. A negative length selects backwards, so {6, -3}
        // selects 3..6 with the caret at 3.
        setCursorPosition(selection.Start);
    } else {
        setSelection(selection.Start, selection.Length);
    }
}

} // namespace kelvamor
