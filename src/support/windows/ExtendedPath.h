#pragma once

#include <string>
#include <string_view>

namespace kelvamor {

// A path in the form the wide Win32 file calls take at any length: made absolute against the
// current folder (GetFullPathNameW, which also resolves "." and "..", drops trailing blanks and dots
// of the last name and turns "/" into "\"), then "\\?\" before a drive path and "\\?\UNC\" in place of
// the "\\" of a share, so that no MAX_PATH limit applies. A path already in the "\\?\" or "\\.\" form
// is kept as it is. Empty for an empty path or one the system cannot make absolute. The user types
// ordinary paths: only the layer sees this form.
std::wstring ExtendedLengthPath(std::u16string_view path);

// The ordinary form of a path the system gave in the extended form ("\\?\C:\x" -> "C:\x",
// "\\?\UNC\server\share" -> "\\server\share"); other paths as they are.
std::u16string OrdinaryPath(std::u16string_view path);

// The UTF-16 text of a wide Win32 string, unit for unit.
inline std::u16string FromWindowsText(std::wstring_view text) {
    return std::u16string(text.begin(), text.end());
}
inline std::wstring ToWindowsText(std::u16string_view text) {
    return std::wstring(text.begin(), text.end());
}

} // namespace kelvamor
