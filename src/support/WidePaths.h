#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvamor {

// The folder separator of this system. The functions keep their Windows names ("Backslash")
// because the rest of the program calls them by those names.
#ifdef _WIN32
inline constexpr char16_t PathDelimiter = u'\\';
// The characters after which a file name starts: both separators Windows takes, and the drive colon.
inline constexpr std::u16string_view PathDelimiters = u"\\/:";
#else
inline constexpr char16_t PathDelimiter = u'/';
// The characters after which a file name starts (on Windows also the drive colon).
inline constexpr std::u16string_view PathDelimiters = u"/";
#endif

// A non-empty path without a final separator gets one; an empty path stays empty.
std::u16string IncludeTrailingBackslash(const std::u16string& path);
// Removes one final separator if there is one.
std::u16string ExcludeTrailingBackslash(const std::u16string& path);
// 1-based position of the last character of text that is one of the delimiters (a zero
// character never is); 0 if there is none.
std::size_t LastDelimiter(std::u16string_view delimiters, std::u16string_view text);
// The text up to and including the last separator; empty if there is none.
std::u16string WideExtractFilePath(const std::u16string& path);
// The text after the last separator; the whole text if there is none.
std::u16string WideExtractFileName(const std::u16string& path);
// The path in the form in which two spellings of one name compare equal on this system's file
// systems: upper-cased on Windows, whose file systems ignore case; as it is on POSIX.
std::u16string PathComparisonKey(const std::u16string& path);
// The Windows root of drive number n ("A:\" for 0, "C:\" for 2), for the Windows build and for
// code that still enumerates drive letters. Drives of this system come from Drives.h.
std::u16string DriveRootPath(int driveNumber);

} // namespace kelvamor
