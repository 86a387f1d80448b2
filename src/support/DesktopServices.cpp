/*
 * Routes message boxes and link opening through two replaceable hooks kept in one mutex-guarded,
 * process-wide struct. Each call copies the installed hook under the lock and runs the copy
 * outside it. With no hook, questions go to stderr with an automatic answer, and links go to
 * OpenWithDesktop.
 */
#include "support/DesktopServices.h"

#include "support/DesktopOpener.h"
#include "support/NativePath.h"

#include <cstdio>
#include <mutex>

namespace kelvamor {

namespace {

struct THooks {
    std::mutex Lock;
    TMessageBoxFunction MessageBox;
    TShellExecuteFunction ShellExecute;
};

// A function-local static, built on first use.
THooks& hooks() {
    static THooks instance;
    return instance;
}

// Writes one line, the caption and then the text, converted by ToNativePath and flushed at once.
int unattendedMessageBox(const std::u16string& text, const std::u16string& caption, unsigned flags) {
    const std::string line = ToNativePath(caption + u": " + text);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    return UnattendedMessageBoxAnswer(flags);
}

} // namespace

int UnattendedMessageBoxAnswer(unsigned flags) {
    // Nobody can answer: take the choice that closes the question. Answering Retry would make
    // a retry loop (the settings file's) spin for ever.
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
    case MB_CANCELTRYCONTINUE:
        return IDCANCEL;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    case MB_YESNO:
        return IDNO;
    default:
        // MB_OK and any type value outside the listed ones.
        return IDOK;
    }
}

int SystemMessageBox(TMessageBoxOwner owner, const std::u16string& text, const std::u16string& caption,
                     unsigned flags) {
    TMessageBoxFunction function;
    {
        std::lock_guard guard(hooks().Lock);
        function = hooks().MessageBox;
    }
    // The lock is released before the hook runs, so a modal box does not block the other hook. A
    // hook may also call SetMessageBoxFunction itself without deadlocking on the non-recursive
    // mutex.
    return function ? function(owner, text, caption, flags) : unattendedMessageBox(text, caption, flags);
}

void SetMessageBoxFunction(TMessageBoxFunction function) {
    std::lock_guard guard(hooks().Lock);
    hooks().MessageBox = std::move(function);
}

bool WideShellExecute(const std::u16string& target) {
    TShellExecuteFunction function;
    {
        std::lock_guard guard(hooks().Lock);
        function = hooks().ShellExecute;
    }
    return function ? function(target) : OpenWithDesktop(target);
}

void SetShellExecuteFunction(TShellExecuteFunction function) {
    std::lock_guard guard(hooks().Lock);
    hooks().ShellExecute = std::move(function);
}

} // namespace kelvamor
