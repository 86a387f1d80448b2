#include "support/windows/SystemPaths.h"

#include <windows.h>

namespace kelvamor {

namespace {

constexpr std::wstring_view LongPrefix = L"\\\\?\\";
constexpr std::wstring_view LongUncPrefix = L"\\\\?\\UNC\\";
// Below MAX_PATH with room for the 8.3 name a folder's path must leave.
constexpr std::size_t PlainPathLimit = MAX_PATH - 12;

} // namespace

std::wstring SystemPath(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    std::wstring name = (error ? path : absolute).native();
    for (wchar_t& c : name)
        if (c == L'/')
            c = L'\\';
    if (name.size() < PlainPathLimit || name.starts_with(LongPrefix))
        return name;
    // GetFullPathNameW (behind absolute) has removed "." and "..", which the prefixed form keeps.
    if (name.starts_with(L"\\\\"))
        return std::wstring(LongUncPrefix) + name.substr(2);
    return std::wstring(LongPrefix) + name;
}

std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::wstring WideOfUtf8(std::string_view text) {
    if (text.empty())
        return {};
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::wstring WithoutLongPrefix(std::wstring path) {
    if (path.starts_with(LongUncPrefix))
        return L"\\\\" + path.substr(LongUncPrefix.size());
    if (path.starts_with(LongPrefix))
        return path.substr(LongPrefix.size());
    return path;
}

} // namespace kelvamor
