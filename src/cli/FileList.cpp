/*
 * Splits lists of paths into entries and appends the entries from a list file to the caller's
 * vector.
 */
#include "cli/FileList.h"

#include "support/InputBytes.h"

namespace kelvamor {

std::vector<std::string> SplitFileList(std::string_view bytes, char separator) {
    std::vector<std::string> entries;
    while (!bytes.empty()) {
        // When no separator is left, find gives npos, substr then takes the rest, and so a last
        // entry without a separator is still kept.
        const std::size_t end = bytes.find(separator);
        const std::string_view entry = bytes.substr(0, end);
        if (!entry.empty())
            entries.emplace_back(entry);
        if (end == std::string_view::npos)
            break;
        bytes.remove_prefix(end + 1);
    }
    return entries;
}

bool ReadFileList(const std::string& file, char separator, std::vector<std::string>& entries) {
    std::string bytes;
    if (!ReadAllInput(file, bytes))
        return false;
    // Only lists of lines pass through PlainTextLines; NUL-separated names keep every byte.
    if (separator == '\n')
        PlainTextLines(bytes);
    std::vector<std::string> list = SplitFileList(bytes, separator);
    entries.insert(entries.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    return true;
}

} // namespace kelvamor
