#pragma once

#include <string>

namespace kelvamor {

// The author's web site and mail address, as the about window and the Help menu show and open them.
inline constexpr const char16_t* AuthorWebSite = u"http://www.kelvamor.example/";
inline constexpr const char16_t* AuthorMail = u"author@kelvamor.example";

// Hands a web or mail link to the desktop's opener (xdg-open), the link as its one argument and
// never through a shell. A failing start shows nothing; the answer says whether it started.
bool OpenLink(const std::u16string& link);
// The author's web site in the browser.
bool OpenWebSite();
// A new mail to the author ("mailto:" and the address).
bool SendMail();

} // namespace kelvamor
