#pragma once

#include <functional>
#include <string>

namespace kelvamor {

// Message box styles and answers, Windows numbering.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_CANCELTRYCONTINUE = 0x6;
inline constexpr unsigned MB_TYPEMASK = 0xF;
inline constexpr unsigned MB_ICONHAND = 0x10;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_ICONASTERISK = 0x40;
inline constexpr unsigned MB_ICONMASK = 0xF0;
inline constexpr unsigned MB_DEFBUTTON1 = 0x000;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
inline constexpr unsigned MB_DEFMASK = 0xF00;
inline constexpr unsigned MB_APPLMODAL = 0x0000;
inline constexpr unsigned MB_TASKMODAL = 0x2000;
inline constexpr unsigned MB_RTLREADING = 0x100000;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDTRYAGAIN = 10;
inline constexpr int IDCONTINUE = 11;

// The owner window as the GUI knows it (a QWidget*), or nullptr.
using TMessageBoxOwner = void*;
using TMessageBoxFunction = std::function<int(TMessageBoxOwner owner, const std::u16string& text,
                                              const std::u16string& caption, unsigned flags)>;
using TShellExecuteFunction = std::function<bool(const std::u16string& target)>;

// Shows a modal message box and returns the answer (IDOK, IDRETRY ...). Without an installed
// function it writes caption and text to stderr and answers without waiting: with the button
// that ends the question (Cancel, No, Abort, OK), never with one that would ask again, so that a
// Retry/Cancel loop cannot spin when nobody is there to answer.
int SystemMessageBox(TMessageBoxOwner owner, const std::u16string& text, const std::u16string& caption, unsigned flags);
// Installs the GUI's (or a test's) message box; an empty function restores the default.
void SetMessageBoxFunction(TMessageBoxFunction function);
// The answer the default message box gives for these flags.
int UnattendedMessageBoxAnswer(unsigned flags);

// Opens a web or mail link (or a document) with the desktop's opener, which gets the target as
// one argument, never through a shell. True when the opener was started.
bool WideShellExecute(const std::u16string& target);
// Installs a replacement opener; an empty function restores the default.
void SetShellExecuteFunction(TShellExecuteFunction function);

} // namespace kelvamor
