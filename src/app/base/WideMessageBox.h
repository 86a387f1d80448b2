#pragma once

#include <QString>

#include <string>

class QWidget;

namespace kelvamor {

// A modal message box over the application's windows (they are disabled while it shows) that
// takes the MB_ flags of support/DesktopServices.h (buttons, icon, default button, right-to-left
// reading) and returns the id of the pressed button (IDOK, IDCANCEL, IDRETRY ...). Closing it
// without a button answers the way out: Cancel, No, Abort, or OK for a box with only OK. The
// window that was active before is active again afterwards. Owner: the window it belongs to;
// nullptr for the active window.
int WideMessageBox(const QString& text, const QString& caption, unsigned flags, QWidget* owner = nullptr);
int WideMessageBox(const std::u16string& text, const std::u16string& caption, unsigned flags, QWidget* owner = nullptr);

} // namespace kelvamor
