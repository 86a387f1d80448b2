/*
 * Converts paths and text between the wide forms the system's calls take and the UTF-8 and UTF-16
 * forms the rest of the layer uses.
 */
#include "support/windows/SystemPaths.h"

#include "support/windows/ExtendedPath.h"

#include <windows.h>

namespace kelvamor {

std::wstring SystemPath(const std::filesystem::path& path) {
    // The layer's one long-path form; a path the system cannot make absolute goes as it is.
    std::wstring name = ExtendedLengthPath(path.u16string());
    return name.empty() ? path.native() : name;
}

std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The first call, with no buffer, measures the wide length and the second fills it; a measured
// length of zero or less gives an empty string instead of a negative size.
std::wstring WideOfUtf8(std::string_view text) {
    if (text.empty())
        return {};
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// Goes through UTF-16 text so that OrdinaryPath, which takes std::u16string, does the stripping.
std::wstring WithoutLongPrefix(std::wstring path) {
    return ToWindowsText(OrdinaryPath(FromWindowsText(path)));
}

} // namespace kelvamor
