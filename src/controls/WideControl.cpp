/*
 * Holds the text routines that reach any widget's text, the focus test, and the one-time setup of
 * the library's process-wide parts. GetWideControlText and SetWideControlText check for the
 * library's TWideTextOwner interface before the Qt widget classes, so a library control built on
 * QComboBox or QPushButton uses its own WindowText and not Qt's. The accessibility factory wraps
 * each widget that implements TAccessibleControl in TSelfDrawnAccessible, which takes its role and
 * its label relation from that interface.
 */
#include "controls/WideControl.h"

#include "controls/DialogKeys.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace kelvamor {

namespace {

// A self-drawn control as screen readers see it: its role, its accessible name, and for a label
// the relation to the control it labels.
class TSelfDrawnAccessible : public QAccessibleWidget {
public:
    TSelfDrawnAccessible(QWidget* widget, const TAccessibleControl& control)
        : QAccessibleWidget(widget, control.AccessibleRole()), Control(control) {}

    // The base relations come first; the labelled control is added as a Labelled relation only
    // when the query asks for that kind and the control has an accessible interface.
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override {
        auto result = QAccessibleWidget::relations(match);
        if (match & QAccessible::Labelled) {
            if (QWidget* labelled = Control.LabelledControl())
                if (QAccessibleInterface* other = QAccessible::queryAccessibleInterface(labelled))
                    result.append({other, QAccessible::Labelled});
        }
        return result;
    }

private:
    const TAccessibleControl& Control;
};

// Returns nullptr for non-widgets and for widgets that do not implement TAccessibleControl,
// leaving them to Qt's other interfaces.
QAccessibleInterface* SelfDrawnAccessible(const QString& /*className*/, QObject* object) {
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    if (auto* control = dynamic_cast<TAccessibleControl*>(object))
        return new TSelfDrawnAccessible(static_cast<QWidget*>(object), *control);
    return nullptr;
}

} // namespace

QString GetWideControlText(const QWidget* control) {
    if (control == nullptr)
        return {};
    // The library interface is checked first: every TWideWinControl also derives from a Qt class
    // and would otherwise be read by a Qt branch below.
    if (const auto* owner = dynamic_cast<const TWideTextOwner*>(control))
        return owner->WindowText();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    if (const auto* group = qobject_cast<const QGroupBox*>(control))
        return group->title();
    return control->windowTitle();
}

void SetWideControlText(QWidget* control, const QString& text) {
    // Comparing with the current text first means an equal text sets nothing and sends no
    // TextChanged.
    if (control == nullptr || GetWideControlText(control) == text)
        return;
    if (auto* owner = dynamic_cast<TWideTextOwner*>(control)) {
        owner->SetWindowText(text);
        owner->TextChanged();
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        combo->setCurrentText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
        group->setTitle(text);
    } else {
        control->setWindowTitle(text);
    }
}

bool CanFocus(const QWidget* control) {
    return control != nullptr && control->isVisible() && control->isEnabled() && control->focusPolicy() != Qt::NoFocus;
}

void InstallControlLibrary() {
    // Without a QApplication nothing is installed and the flag stays false, so a later call still
    // installs; after that, repeated calls from each constructor return at once.
    static bool installed = false;
    if (installed || qApp == nullptr)
        return;
    installed = true;
    InstallDialogKeyDispatch();
    QAccessible::installFactory(&SelfDrawnAccessible);
}

TWideCustomControl::TWideCustomControl(QWidget* parent) : TWideWinControl<QWidget>(parent) {
    setFocusPolicy(Qt::NoFocus);
}

TWideGraphicControl::TWideGraphicControl(QWidget* parent) : TWideWinControl<QWidget>(parent) {
    setFocusPolicy(Qt::NoFocus);
}

} // namespace kelvamor
