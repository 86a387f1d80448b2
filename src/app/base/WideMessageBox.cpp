/*
 * Shows a QMessageBox built from MB_ flags. ButtonsOf and IconOf turn the button and icon bits
 * into Qt values, and the default bits pick a button by position. After exec returns, the pressed
 * button is mapped back to its ID. The std::u16string overload converts both texts and forwards
 * them.
 */
#include "app/base/WideMessageBox.h"

#include "support/DesktopServices.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <utility>
#include <vector>

namespace kelvamor {

namespace {

struct TBoxButton {
    QMessageBox::StandardButton Button;
    int Id;
};

// Each list's order is the order the buttons are added, and the position that the default bits
// count in; any other button type gets a single OK.
std::vector<TBoxButton> ButtonsOf(unsigned flags) {
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_CANCELTRYCONTINUE:
        return {{QMessageBox::Cancel, IDCANCEL}, {QMessageBox::Retry, IDTRYAGAIN}, {QMessageBox::Ignore, IDCONTINUE}};
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

QMessageBox::Icon IconOf(unsigned flags) {
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QString FromWide(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

int WideMessageBox(const QString& text, const QString& caption, unsigned flags, QWidget* owner) {
    // Taken before the box opens, since the box itself becomes the active window; the QPointer is
    // null if that window is gone by the end.
    QPointer<QWidget> previous = QApplication::activeWindow();
    if (owner == nullptr)
        owner = previous;
    if (QApplication::isRightToLeft())
        flags |= MB_RTLREADING;

    QMessageBox box(IconOf(flags), caption, text, QMessageBox::NoButton, owner);
    box.setWindowModality(Qt::ApplicationModal);
    if (flags & MB_RTLREADING)
        box.setLayoutDirection(Qt::RightToLeft);
    const std::vector<TBoxButton> buttons = ButtonsOf(flags);
    for (const TBoxButton& button : buttons)
        box.addButton(button.Button);
    // For example, a shifted value of 1 on an MB_YESNO box makes No the default; a value at or
    // beyond the button count leaves the default to Qt.
    const std::size_t defaultIndex = (flags & MB_DEFMASK) >> 8;
    if (defaultIndex < buttons.size())
        box.setDefaultButton(buttons[defaultIndex].Button);
    // Escape and the window's close button give the answer that ends the question.
    const int wayOut = UnattendedMessageBoxAnswer(flags);
    // When the way-out id matches no button of this box, no escape button is set.
    for (const TBoxButton& button : buttons)
        if (button.Id == wayOut)
            box.setEscapeButton(button.Button);

    box.exec();
    // Stays the way-out id when the box was closed without any button.
    int result = wayOut;
    if (QAbstractButton* clicked = box.clickedButton())
        for (const TBoxButton& button : buttons)
            if (box.button(button.Button) == clicked)
                result = button.Id;
    if (previous)
        previous->activateWindow();
    return result;
}

int WideMessageBox(const std::u16string& text, const std::u16string& caption, unsigned flags, QWidget* owner) {
    return WideMessageBox(FromWide(text), FromWide(caption), flags, owner);
}

} // namespace kelvamor
