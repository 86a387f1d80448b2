#include "controls/DialogKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace kelvamor {

namespace {

template <class Offer> bool OfferToControls(QWidget* window, Offer offer) {
    if (window == nullptr)
        return false;
    // Guarded: a control's answer may close the window and delete its controls.
    QList<QPointer<QWidget>> controls;
    for (QWidget* child : window->findChildren<QWidget*>())
        controls.append(child);
    for (const QPointer<QWidget>& control : controls) {
        if (control.isNull() || control->window() != window)
            continue;
        if (auto* target = dynamic_cast<TDialogKeyTarget*>(control.data()); target && offer(*target))
            return true;
    }
    return false;
}

// The character a key press with Alt stands for: its text, or for a letter or digit without
// text (some platforms send none with Alt) the key itself.
char16_t CharacterOf(const QKeyEvent& event) {
    const QString text = event.text();
    if (!text.isEmpty() && text[0].isPrint())
        return text[0].unicode();
    const int key = event.key();
    if (key > 0x20 && key < 0xFFFF && QChar(static_cast<char16_t>(key)).isPrint())
        return QChar(static_cast<char16_t>(key)).toLower().unicode();
    return 0;
}

bool IsDialogKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

// Sees every key press on its way. Alt+character goes to the window's controls before the focused
// control sees it (an edit would otherwise type the character); Enter and Escape only when they
// reach the window after the focused control and the controls between left them unhandled.
class TDialogKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* receiver = static_cast<QWidget*>(watched);
        QWidget* window = receiver->window();
        if (window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier)) {
            // Only on the first delivery (to the focused control, or the window without one).
            const QWidget* focus = QApplication::focusWidget();
            if (receiver != focus && !(focus == nullptr && receiver->isWindow()))
                return false;
            const char16_t character = CharacterOf(*key);
            return character != 0 && SendDialogChar(window, character);
        }
        if (IsDialogKey(key->key()) && receiver->isWindow())
            return SendDialogKey(window, key->key(), modifiers);
        return false;
    }
};

} // namespace

bool TDialogKeyTarget::DialogKey(int /*key*/, Qt::KeyboardModifiers /*modifiers*/) {
    return false;
}

bool TDialogKeyTarget::DialogChar(char16_t /*character*/) {
    return false;
}

bool SendDialogKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers) {
    return OfferToControls(window, [&](TDialogKeyTarget& target) { return target.DialogKey(key, modifiers); });
}

bool SendDialogChar(QWidget* window, char16_t character) {
    return OfferToControls(window, [&](TDialogKeyTarget& target) { return target.DialogChar(character); });
}

void InstallDialogKeyDispatch() {
    static QPointer<TDialogKeyFilter> filter;
    if (!filter && qApp) {
        filter = new TDialogKeyFilter(qApp);
        qApp->installEventFilter(filter);
    }
}

} // namespace kelvamor
