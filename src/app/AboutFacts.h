#pragma once

#include <string>
#include <vector>

namespace kelvamor {

// One row of the about window's fact list: a caption and its value, both in the current language.
struct TAboutRow {
    std::u16string Caption;
    std::u16string Value;
};

// The program's release date, 18 May 2005, in the current language's short date form. The day
// is taken as a local calendar day, so no time zone moves it.
std::u16string ReleaseDateText();

// The rows of the fact list: title, description, version, date, a blank separator, author, then
// the web site and mail address where the build names ones that lead somewhere.
std::vector<TAboutRow> AboutRows();

} // namespace kelvamor
