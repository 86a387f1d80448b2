#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kelvamor {

// How this side of the layer names files to the system: ExtendedLengthPath of the path (see
// ExtendedPath.h), so that any length works.
std::wstring SystemPath(const std::filesystem::path& path);
// A path or name as UTF-8 text, for messages and for the marks of temporary names.
std::string Utf8Of(const std::filesystem::path& path);
std::wstring WideOfUtf8(std::string_view text);
// A path the system gave back (GetFinalPathNameByHandleW) in the user's ordinary form (OrdinaryPath).
std::wstring WithoutLongPrefix(std::wstring path);

} // namespace kelvamor
