#pragma once

#include <string>

namespace kelvamor {

class TWideStringList;

// The author's web site and mail address, as the build names them (KELVAMOR_HOMEPAGE_URL and
// KELVAMOR_AUTHOR_MAIL); the about window and the Help menu show and open them.
extern const char16_t* const AuthorWebSite;
extern const char16_t* const AuthorMail;

// Whether a web or mail address can lead anywhere: not empty, and its host not under a name kept
// for examples and tests ("example", "example.com", "invalid", "test", "localhost" ...). The
// windows offer only such addresses.
bool IsReachableAddress(const std::u16string& address);
// The build's web site and mail address pass that test.
bool WebSiteKnown();
bool MailKnown();

// The help texts mark their lines about these links: a line that begins with "{web}" (or "{mail}")
// is kept, without its mark, only when a web site (or mail address) is given, and "{web-address}"
// (or "{mail-address}") in it becomes that address. An empty address drops its lines.
void ShowAuthorLinks(TWideStringList& lines, const std::u16string& webSite, const std::u16string& mail);
// With the build's addresses, those that lead anywhere.
void ShowAuthorLinks(TWideStringList& lines);

// Hands a web or mail link to the desktop's opener (xdg-open), the link as its one argument and
// never through a shell. A failing start shows nothing; the answer says whether it started.
bool OpenLink(const std::u16string& link);
// The author's web site in the browser; nothing (false) when the build names none.
bool OpenWebSite();
// A new mail to the author ("mailto:" and the address); nothing (false) when the build names none.
bool SendMail();

} // namespace kelvamor
