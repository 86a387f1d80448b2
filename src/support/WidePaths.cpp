/*
 * Separator-aware string operations on UTF-16 paths, shared by both builds. Which characters count
 * as separators comes from PathDelimiter and PathDelimiters, and splitting a path into folder and
 * name rests on LastDelimiter's 1-based result.
 */
#include "support/WidePaths.h"

#include "support/WideStrings.h"

namespace kelvamor {

namespace {
// A folder separator of this system: on Windows '/' as well as '\', which every call takes alike.
bool IsSeparator(char16_t c) {
    // On POSIX both tests name '/', so only the Windows build gains a second separator here.
    return c == PathDelimiter || (PathDelimiters.find(u'/') != std::u16string_view::npos && c == u'/');
}
} // namespace

std::u16string IncludeTrailingBackslash(const std::u16string& path) {
    if (path.empty() || IsSeparator(path.back())) {
        return path;
    }
    return path + PathDelimiter;
}

std::u16string ExcludeTrailingBackslash(const std::u16string& path) {
    if (!path.empty() && IsSeparator(path.back())) {
        return path.substr(0, path.size() - 1);
    }
    return path;
}

std::size_t LastDelimiter(std::u16string_view delimiters, std::u16string_view text) {
    for (std::size_t i = text.size(); i > 0; --i) {
        const char16_t unit = text[i - 1];
        if (unit != 0 && delimiters.find(unit) != std::u16string_view::npos) {
            // Returning i rather than i - 1 lets callers cut with it directly: in "/home/x.txt"
            // the last '/' gives 6, so WideExtractFilePath yields "/home/" and WideExtractFileName
            // yields "x.txt".
            return i;
        }
    }
    return 0;
}

std::u16string WideExtractFilePath(const std::u16string& path) {
    return path.substr(0, LastDelimiter(PathDelimiters, path));
}

std::u16string WideExtractFileName(const std::u16string& path) {
    return path.substr(LastDelimiter(PathDelimiters, path));
}

std::u16string DriveRootPath(int driveNumber) {
    std::u16string root;
    root.push_back(static_cast<char16_t>(u'A' + driveNumber));
    root += u":\\";
    return root;
}

std::u16string PathComparisonKey(const std::u16string& path) {
#ifdef _WIN32
    return WideToUpper(path);
#else
    return path;
#endif
}

} // namespace kelvamor
