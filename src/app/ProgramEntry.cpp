#include "app/ProgramEntry.h"

#include "app/FormMain.h"
#include "app/InterimAppSettings.h"
#include "app/StartUp.h"
#include "runtime/Version.h"
#include "support/DesktopServices.h"

#include <QApplication>
#include <QMessageBox>

#include <cstring>
#include <string>

namespace kelvamor {

namespace {

// The system message box: a modal box owned by the given window, with the icon and the buttons
// the flags name, answering with the pressed button's id.
int QtMessageBox(TMessageBoxOwner owner, const std::u16string& text, const std::u16string& caption, unsigned flags) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR:
        icon = QMessageBox::Critical;
        break;
    case MB_ICONQUESTION:
        icon = QMessageBox::Question;
        break;
    case MB_ICONWARNING:
        icon = QMessageBox::Warning;
        break;
    case MB_ICONINFORMATION:
        icon = QMessageBox::Information;
        break;
    default:
        break;
    }
    struct Answer {
        QMessageBox::StandardButton button;
        int id;
    };
    std::vector<Answer> answers;
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        answers = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_RETRYCANCEL:
        answers = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO:
        answers = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        break;
    case MB_YESNOCANCEL:
        answers = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    default:
        answers = {{QMessageBox::Ok, IDOK}};
        break;
    }
    QMessageBox box(icon, QString::fromStdU16String(caption), QString::fromStdU16String(text), QMessageBox::NoButton,
                    static_cast<QWidget*>(owner));
    for (const Answer& answer : answers)
        box.addButton(answer.button);
    box.exec();
    const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
    for (const Answer& answer : answers)
        if (answer.button == pressed)
            return answer.id;
    return UnattendedMessageBoxAnswer(flags);
}

} // namespace

const char* VersionRequest(int argc, char** argv) {
    static const std::string text = std::string(ProgramName) + " " + VersionText;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0)
            return text.c_str();
    return nullptr;
}

int RunProgram(int argc, char** argv) {
    QApplication application(argc, argv);
    SetMessageBoxFunction(QtMessageBox);
    int exitCode = 0;
    if (StartUp()) {
        TFormMain window;
        window.show();
        exitCode = QApplication::exec();
    }
    ShutDown();
    SetMessageBoxFunction({});
    return exitCode;
}

} // namespace kelvamor
