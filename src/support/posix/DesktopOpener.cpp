// The desktop's opener on free desktops: xdg-open, started through QtCore.
#include "support/DesktopOpener.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace kelvamor {

// The desktop's opener, started detached with the target as its only argument; no shell sees
// the text, so quotes, blanks or ";" in a link cannot become commands.
bool OpenWithDesktop(const std::u16string& target) {
    // A target that looks like an option would be read as one by the opener.
    if (target.empty() || target.front() == u'-') {
        return false;
    }
    return QProcess::startDetached(
        QStringLiteral("xdg-open"),
        QStringList{QString::fromUtf16(target.data(), static_cast<qsizetype>(target.size()))});
}

} // namespace kelvamor
