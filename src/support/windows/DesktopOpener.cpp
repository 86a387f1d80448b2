// The desktop's opener on Windows: the shell's "open" verb (ShellExecuteW).
#include "support/DesktopOpener.h"

#include <algorithm>
#include <array>

#include "support/WideStrings.h"
#include "support/windows/ExtendedPath.h"

#include "support/windows/Win32.h"

#include <shellapi.h>

namespace kelvamor {

namespace {

// The shell starts a program (or a script) it is given instead of opening it: only links and
// documents are handed over.
bool isProgram(const std::u16string& target) {
    static constexpr std::array<std::u16string_view, 18> programTypes = {
        u".exe", u".com", u".bat", u".cmd", u".scr", u".pif", u".lnk", u".msi", u".msc",
        u".js",  u".jse", u".vbs", u".vbe", u".wsf", u".wsh", u".ps1", u".hta", u".cpl"};
    const std::u16string lower = WideToLower(target);
    return std::any_of(programTypes.begin(), programTypes.end(),
                       [&](std::u16string_view type) { return lower.ends_with(type); });
}

} // namespace

bool OpenWithDesktop(const std::u16string& target) {
    if (target.empty() || target.front() == u'-' || target.find(u'\0') != std::u16string::npos || isProgram(target))
        return false;
    const std::wstring text = ToWindowsText(target);
    const HINSTANCE result = ::ShellExecuteW(nullptr, L"open", text.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

} // namespace kelvamor
