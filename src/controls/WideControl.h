#pragma once

#include <QAccessible>
#include <QString>
#include <QWidget>

namespace kelvamor {

// What every control and window of the library offers to the text routines below: its live text
// (the text it shows) and the text-changed notification.
class TWideTextOwner {
public:
    virtual ~TWideTextOwner() = default;
    // The text the control shows now.
    virtual QString WindowText() const = 0;
    // Puts text on the control and tells nobody.
    virtual void SetWindowText(const QString& text) = 0;
    // The text-changed notification: the control re-measures, repaints, updates its accessible name.
    virtual void TextChanged() {}
};

// The UTF-16 text of any widget: a library control's live text, a Qt button's, label's, line
// edit's or combo box's text, a group box's title, otherwise the window title.
QString GetWideControlText(const QWidget* control);
// Sets that text. An equal text (exact comparison) changes nothing and notifies nobody; a new one
// is put on the control, whose text-changed notification then runs.
void SetWideControlText(QWidget* control, const QString& text);

// Whether a widget can take the keyboard focus now: visible, enabled (with its parents) and
// focusable.
bool CanFocus(const QWidget* control);

// Brings up the library's process-wide parts once: the dispatch of Enter, Escape and Alt+key to
// the controls of a window and the accessibility descriptions of the self-drawn controls. Every
// control's constructor calls it; it needs a QApplication.
void InstallControlLibrary();

// The base of the library's controls: a Qt control class (QWidget for self-drawn controls,
// QPushButton, QCheckBox, QComboBox, QProgressBar for the ones Qt provides) with a UTF-16
// `Caption` and `Hint`.
template <class QtBase> class TWideWinControl : public QtBase, public TWideTextOwner {
public:
    explicit TWideWinControl(QWidget* parent = nullptr) : QtBase(parent) { InstallControlLibrary(); }

    // The stored caption (not the live text).
    QString Caption() const { return CaptionValue; }
    // Stores the caption, puts it on the control (SetWideControlText) and then sends the
    // text-changed notification in any case.
    void SetCaption(const QString& value) {
        CaptionValue = value;
        SetWideControlText(this, value);
        TextChanged();
    }
    // The hint is the control's tool tip, shown by the program's hint window; screen readers get
    // it as the control's description.
    QString Hint() const { return this->toolTip(); }
    void SetHint(const QString& value) {
        this->setToolTip(value);
        this->setAccessibleDescription(value);
    }

    QString WindowText() const override { return CaptionValue; }
    void SetWindowText(const QString& text) override { CaptionValue = text; }

protected:
    QString CaptionValue;
};

// How a self-drawn control presents itself to screen readers; its name is its accessible name,
// which each control keeps equal to its caption without accelerator markers.
class TAccessibleControl {
public:
    virtual ~TAccessibleControl() = default;
    virtual QAccessible::Role AccessibleRole() const = 0;
    // The control this one is the label of (screen readers get the "label for" relation), or nullptr.
    virtual QWidget* LabelledControl() const { return nullptr; }
};

// A self-painting control that can hold children and take the focus when asked to.
class TWideCustomControl : public TWideWinControl<QWidget>, public TAccessibleControl {
    Q_OBJECT
public:
    explicit TWideCustomControl(QWidget* parent = nullptr);
    QAccessible::Role AccessibleRole() const override { return QAccessible::Pane; }
};

// A self-painting control that never takes the focus (a label, a paint box).
class TWideGraphicControl : public TWideWinControl<QWidget>, public TAccessibleControl {
    Q_OBJECT
public:
    explicit TWideGraphicControl(QWidget* parent = nullptr);
    QAccessible::Role AccessibleRole() const override { return QAccessible::Graphic; }
};

} // namespace kelvamor
