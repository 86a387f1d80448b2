/*
 * Builds the about window's fact list as caption and value pairs in the current language, from
 * language keys, the build's version text, a release date formatted for the current locale, and
 * the author's addresses where they lead somewhere.
 */
#include "app/AboutFacts.h"

#include "app/AuthorLinks.h"
#include "localization/GlobalLanguageManager.h"
#include "localization/LanguageManager.h"
#include "runtime/Version.h"
#include "support/DateText.h"

namespace kelvamor {

namespace {

// A value is looked up as a key too; a value that is no key comes back unchanged.
TAboutRow Row(const std::u16string& captionKey, const std::u16string& value) {
    return {GetLangText(captionKey), GetLangText(value)};
}

std::u16string Ascii(const char* text) {
    // Widens byte by byte, each char becoming one char16_t, which keeps the meaning only for ASCII
    // text.
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

} // namespace

std::u16string ReleaseDateText() {
    const TLanguageManager* manager = LanguageManager();
    const bool hasLanguage = manager != nullptr && manager->CurrentIndex() >= 0;
    // With no manager, or no language chosen (index below 0), locale 0 is passed instead of the
    // manager's locale.
    const auto locale = static_cast<std::uint32_t>(hasLanguage ? manager->CurrentLocale() : 0);
    std::u16string text;
    FileTimeToDateText(locale, FileTimeFromDate(2005, 5, 18), true, text);
    return text;
}

std::vector<TAboutRow> AboutRows() {
    std::vector<TAboutRow> rows;
    rows.push_back(Row(u"SAboutTitle", u"SApplicationTitle"));
    rows.push_back(Row(u"SAboutDescription", u"SApplicationDescription"));
    // The version goes through Row as well, so it would be replaced only if it happened to match a
    // language key.
    rows.push_back(Row(u"SAboutVersion", Ascii(VersionText)));
    rows.push_back(Row(u"SAboutDate", ReleaseDateText()));
    // A value-initialised row has an empty caption and an empty value, which is the blank
    // separator.
    rows.push_back({});
    rows.push_back(Row(u"SAboutAuthor", u"SApplicationAuthor"));
    if (WebSiteKnown())
        rows.push_back(Row(u"SAboutWebSite", AuthorWebSite));
    if (MailKnown())
        rows.push_back(Row(u"SAboutMail", AuthorMail));
    return rows;
}

} // namespace kelvamor
