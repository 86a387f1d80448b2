/*
 * Turns the paths the user types into the extended form that the wide Win32 file calls take at any
 * length, and turns extended paths from the system back into ordinary ones. ExtendedLengthPath
 * keeps prefixed paths as they are, makes the rest absolute through fullPath, then adds the drive
 * or share prefix, while OrdinaryPath strips those two prefixes again.
 */
#include "support/windows/ExtendedPath.h"

#include "support/windows/Win32.h"

namespace kelvamor {

namespace {

constexpr std::wstring_view ExtendedPrefix = L"\\\\?\\";
constexpr std::wstring_view ExtendedUncPrefix = L"\\\\?\\UNC\\";
constexpr std::wstring_view DevicePrefix = L"\\\\.\\";

std::wstring fullPath(const std::wstring& path) {
    std::wstring buffer(path.size() + MAX_PATH, L'\0');
    // GetFullPathNameW returns the length without the terminating zero when the buffer was big
    // enough, and the size needed with the zero when it was not. The call is retried because the
    // current folder, and with it the needed size, can change between two calls, and after four
    // tries the result is empty.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD length =
            ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (length == 0)
            return {};
        // With a 300-unit buffer and a 40-unit result, 40 < 300 and the text is cut to 40 units,
        // which drops the spare zeros.
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.resize(length); // the size needed, zero included
    }
    return {};
}

} // namespace

std::wstring ExtendedLengthPath(std::u16string_view path) {
    if (path.empty() || path.find(u'\0') != std::u16string_view::npos)
        return {};
    std::wstring text = ToWindowsText(path);
    if (text.starts_with(ExtendedPrefix) || text.starts_with(DevicePrefix))
        return text;
    std::wstring full = fullPath(text);
    if (full.empty() || full.starts_with(ExtendedPrefix) || full.starts_with(DevicePrefix))
        return full;
    // "\\server\share\x" becomes "\\?\UNC\server\share\x": the two leading backslashes give way to
    // the UNC prefix.
    if (full.starts_with(L"\\\\"))
        return std::wstring(ExtendedUncPrefix) + full.substr(2);
    return std::wstring(ExtendedPrefix) + full;
}

std::u16string OrdinaryPath(std::u16string_view path) {
    const std::u16string_view uncPrefix = u"\\\\?\\UNC\\";
    const std::u16string_view prefix = u"\\\\?\\";
    if (path.starts_with(uncPrefix))
        return u"\\\\" + std::u16string(path.substr(uncPrefix.size()));
    // Only a drive path is stripped: in "\\?\C:\x" the unit at index 5 is ':'. A path such as
    // "\\?\Volume..." stays extended, because it has no ordinary form.
    if (path.starts_with(prefix) && path.size() >= prefix.size() + 2 && path[prefix.size() + 1] == u':')
        return std::u16string(path.substr(prefix.size()));
    return std::u16string(path);
}

} // namespace kelvamor
