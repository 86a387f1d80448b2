#include "support/DesktopServices.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <mutex>

namespace kelvamor {

namespace {

struct THooks {
    std::mutex Lock;
    TMessageBoxFunction MessageBox;
    TShellExecuteFunction ShellExecute;
};

THooks& hooks() {
    static THooks instance;
    return instance;
}

QString toQString(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

int unattendedMessageBox(const std::u16string& text, const std::u16string& caption, unsigned flags) {
    const QByteArray line = (toQString(caption) + QStringLiteral(": ") + toQString(text)).toUtf8();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
    return UnattendedMessageBoxAnswer(flags);
}

// The desktop's opener, started detached with the target as its only argument; no shell sees
// the text, so quotes, blanks or ";" in a link cannot become commands.
bool openWithDesktop(const std::u16string& target) {
    // A target that looks like an option would be read as one by the opener.
    if (target.empty() || target.front() == u'-') {
        return false;
    }
    return QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{toQString(target)});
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
    return function ? function(target) : openWithDesktop(target);
}

void SetShellExecuteFunction(TShellExecuteFunction function) {
    std::lock_guard guard(hooks().Lock);
    hooks().ShellExecute = std::move(function);
}

} // namespace kelvamor
