#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kelvamor {

// File names on this system are byte strings, normally UTF-8. Bytes that are not valid UTF-8
// travel through UTF-16 as the lone surrogates U+DC80..U+DCFF and come back as the same bytes,
// so that every name a directory search reports can be opened again.
std::string ToNativePath(std::u16string_view path);
std::u16string FromNativePath(std::string_view nativePath);

// The name as std::filesystem holds it (tests, tools): the bytes above on POSIX systems, the UTF-16
// text itself on Windows, whose file names are UTF-16 (there the functions above only give and take
// the UTF-8 form of a name, for messages and reports).
std::filesystem::path ToFilesystemPath(std::u16string_view path);
std::u16string FromFilesystemPath(const std::filesystem::path& path);

} // namespace kelvamor
