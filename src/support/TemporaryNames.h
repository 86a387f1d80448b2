#pragma once

#include <string>
#include <string_view>

namespace kelvamor {

// The names this program gives its temporary files, the same on every platform: ".kelvamor-XXXXXX.tmp"
// (six letters or digits), or, for the new file of a replacement and the old content that moves out,
// ".kelvamor-MMMMMMMMMMMMMMMM-XXXXXX.tmp", where the sixteen hexadecimal digits M are the mark of the
// name of the document it belongs to (see MarkOfName): short, whatever the document's name, never
// taken for a document, and, should a killed run leave it behind, telling which document it was for.

// True for the names this program gives its temporary files.
bool IsTemporaryName(std::string_view fileName);
// The mark of a file name that the temporary names of its replacement carry: 16 hexadecimal
// digits, the same in every run.
std::string MarkOfName(std::string_view fileName);
// The mark a temporary name carries; empty for a name without one (or no temporary name).
std::string MarkInTemporaryName(std::string_view temporaryName);
// A fresh temporary name carrying the mark of replacing (or none when it is empty).
std::string FreshTemporaryName(std::string_view replacing);

} // namespace kelvamor
