/*
 * Tests the About rows, the rule for which addresses lead somewhere, the release date across time
 * zones, loading of per-language text files, the insertion of author links into help texts and the
 * hand-off of links to the opener. The helpers load the shipped languages from the source tree and
 * override TZ for a scope; both restore the global state in their destructors. Expectations that
 * depend on whether the build names a web site or a mail address branch on WebSiteKnown and
 * MailKnown.
 */
#include "app/AboutFacts.h"
#include "app/AuthorLinks.h"
#include "app/LanguageTextFile.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "localization/GlobalLanguageManager.h"
#include "localization/LanguageManager.h"
#include "support/DesktopServices.h"
#include "support/NativePath.h"
#include "support/WideStringList.h"
#include "testsupport/Environment.h"
#include "testsupport/TempDir.h"

namespace kelvamor {
namespace {

// The source tree's resources, so the tests read the shipped language files.
const std::filesystem::path ProgramFolder = std::filesystem::path(KELVAMOR_SOURCE_DIR) / "resources";

// The folder form passed to the language functions here: the path in the layer's text with a
// trailing slash, which LanguageBaseFolder is also compared against.
std::u16string Folder(const std::filesystem::path& path) {
    return FromFilesystemPath(path) + u"/";
}

// The shipped languages, one of them selected by name.
class ShippedLanguages {
public:
    // Builds the global language manager over every *.txt in Languages; the destructor frees it,
    // so only one instance may live at a time.
    explicit ShippedLanguages(const std::u16string& name) {
        CreateLanguageManager(Folder(ProgramFolder / "Languages"), u"*.txt");
        Select(name);
    }
    ~ShippedLanguages() { FreeLanguageManager(); }
    // Searches by name; an unknown name records a non-fatal failure and leaves the current
    // language selected.
    void Select(const std::u16string& name) {
        for (int i = 0; i < LanguageManager()->LanguageCount(); ++i) {
            if (LanguageManager()->LanguageAt(i).Name == name) {
                LanguageManager()->SelectLanguage(i);
                return;
            }
        }
        ADD_FAILURE() << "no such language";
    }
};

class TimeZoneOverride {
public:
    // tzset makes the C runtime take up the new TZ at once; the destructor first restores the
    // variable and then calls tzset again, so later tests see the former zone.
    explicit TimeZoneOverride(const char* zone)
        : Zone(std::make_unique<test::ScopedEnvironmentVariable>("TZ", std::string(zone))) {
        tzset();
    }
    ~TimeZoneOverride() {
        Zone.reset();
        tzset();
    }

private:
    std::unique_ptr<test::ScopedEnvironmentVariable> Zone;
};

TEST(AboutFactsTest, TheRowsInTheCurrentLanguageWithTheAddressesThatLeadSomewhere) {
    ShippedLanguages languages(u"English");
    const std::vector<TAboutRow> rows = AboutRows();
    // Six fixed rows plus one per link the build knows: 8 rows with both, 6 with neither.
    ASSERT_EQ(rows.size(), 6u + (WebSiteKnown() ? 1 : 0) + (MailKnown() ? 1 : 0));
    EXPECT_EQ(rows[0].Caption, u"Program");
    EXPECT_EQ(rows[0].Value, u"Kelvamor");
    EXPECT_EQ(rows[1].Value, u"Makes compound documents smaller");
    EXPECT_EQ(rows[2].Caption, u"Version");
    EXPECT_EQ(rows[2].Value, u"1.3");
    EXPECT_EQ(rows[3].Caption, u"Date");
    // Row 4 is an empty spacer between the facts and the author.
    EXPECT_EQ(rows[4].Caption, u"");
    EXPECT_EQ(rows[4].Value, u"");
    EXPECT_EQ(rows[5].Caption, u"Author");
    std::size_t next = 6;
    if (WebSiteKnown()) {
        EXPECT_EQ(rows[next++].Value, AuthorWebSite);
    }
    if (MailKnown()) {
        EXPECT_EQ(rows[next++].Value, AuthorMail);
    }

    languages.Select(u"German");
    const std::vector<TAboutRow> german = AboutRows();
    EXPECT_EQ(german[2].Value, u"1.3");
    // German shows the same release day in its own order and separators, while the version text
    // stays the same.
    EXPECT_EQ(german[3].Value, u"18.05.2005");
    EXPECT_NE(german[0].Caption, rows[0].Caption);
}

TEST(AboutFactsTest, OnlyAnAddressOutsideTheExampleNamesLeadsSomewhere) {
    // Reserved example and test names, localhost, a single-label host, a bare mailbox with no host
    // and plain text are all rejected; a trailing dot or capital letters do not hide an example
    // name.
    const struct {
        std::u16string address;
        bool reachable;
    } cases[] = {
        {u"https://www.kelvamor.org/", true}, {u"http://kelvamor.de/download", true},
        {u"author@kelvamor.org", true},       {u"http://www.kelvamor.example/", false},
        {u"author@kelvamor.example", false},  {u"https://example.com/", false},
        {u"mail@www.EXAMPLE.org.", false},    {u"http://kelvamor.test/", false},
        {u"http://kelvamor.invalid/", false}, {u"http://localhost/", false},
        {u"http://intranet/", false},         {u"author@", false},
        {u"not an address", false},           {u"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsReachableAddress(c.address), c.reachable) << QString::fromStdU16String(c.address).toStdString();
}

// The day is a calendar day, not an instant: west and east of Greenwich it stays the 18th.
TEST(AboutFactsTest, ReleaseDateIgnoresTheTimeZone) {
    ShippedLanguages languages(u"German");
    // Zones far west and far east of UTC: if the date were an instant turned into local time, at
    // least one of them would move it to another day.
    for (const char* zone : {"America/Los_Angeles", "Pacific/Kiritimati", "UTC"}) {
        TimeZoneOverride override(zone);
        EXPECT_EQ(ReleaseDateText(), u"18.05.2005") << zone;
    }
    languages.Select(u"English");
    // The English form depends on the platform's locale data, so only the day and the year are
    // checked.
    TimeZoneOverride west("America/New_York");
    const std::u16string english = ReleaseDateText();
    EXPECT_NE(english.find(u"18"), std::u16string::npos);
    EXPECT_NE(english.find(u"2005"), std::u16string::npos);
}

TEST(AboutFactsTest, LanguageTextFileLoadsLinesOrLeavesTheListAlone) {
    test::TempDir folder;
    std::filesystem::create_directories(folder / "Languages" / "Help");
    // A byte order mark, then each line in UTF-16 in the host's byte order with CRLF endings.
    std::u16string text = u"\uFEFF";
    for (int i = 0; i < 120; ++i) {
        text += u"line " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) + u" \u0416\r\n";
    }
    std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    test::writeFileBytes(folder / "Languages" / "Help" / "Test.txt", bytes);

    TWideStringList lines;
    ASSERT_TRUE(LoadLanguageTextFile(Folder(folder.path()), u"Languages/Help/Test.txt", lines));
    ASSERT_EQ(lines.GetCount(), 120);
    EXPECT_EQ(lines.Get(0), u"line A \u0416");
    EXPECT_EQ(lines.Get(119), u"line P \u0416");

    EXPECT_FALSE(LoadLanguageTextFile(Folder(folder.path()), u"Languages/Help/Missing.txt", lines));
    EXPECT_FALSE(LoadLanguageTextFile(Folder(folder.path()), u"", lines));
    EXPECT_FALSE(LoadLanguageTextFile(Folder(folder.path()), u"Languages/Help", lines)); // a folder
    // The three failed loads leave the 120 lines loaded before untouched.
    EXPECT_EQ(lines.GetCount(), 120);
}

// The shipped languages name their text files relative to the folder above "Languages/".
TEST(AboutFactsTest, CurrentLanguageTextFilesAreFoundBesideTheLanguages) {
    ShippedLanguages languages(u"English");
    EXPECT_EQ(LanguageBaseFolder(), Folder(ProgramFolder));
    TWideStringList help;
    // The help file named by the current language loads from beside the Languages folder.
    ASSERT_TRUE(LoadCurrentLanguageTextFile(LanguageManager()->CurrentLanguage().HelpFile, help));
    EXPECT_GT(help.GetCount(), 50);
    EXPECT_EQ(help.Get(0), u"KELVAMOR HELP");
    languages.Select(u"Russian");
    TWideStringList russian;
    ASSERT_TRUE(LoadCurrentLanguageTextFile(LanguageManager()->CurrentLanguage().ThanksFile, russian));
    EXPECT_GT(russian.GetCount(), 0);
}

// Every help text speaks of the web site and the mail address only when the build names them, and
// then with the build's address; no mark of ours is ever shown.
TEST(AboutFactsTest, HelpTextsMentionTheAuthorsLinksOnlyWhenTheyAreKnown) {
    const std::u16string site = u"https://kelvamor.org/", mail = u"team@kelvamor.org";
    // The four cases cover neither link, each alone and both.
    const struct { std::u16string webSite, mail; } cases[] = {{u"", u""}, {site, u""}, {u"", mail}, {site, mail}};
    ShippedLanguages languages(u"English");
    for (int i = 0; i < LanguageManager()->LanguageCount(); ++i) {
        LanguageManager()->SelectLanguage(i);
        TWideStringList shipped;
        ASSERT_TRUE(LoadCurrentLanguageTextFile(LanguageManager()->CurrentLanguage().HelpFile, shipped));
        std::vector<int> counts;
        for (const auto& c : cases) {
            SCOPED_TRACE(QString::fromStdU16String(LanguageManager()->CurrentLanguage().Name).toStdString() + " " +
                         QString::fromStdU16String(c.webSite + u" " + c.mail).toStdString());
            TWideStringList help;
            // A fresh copy for each case, since ShowAuthorLinks changes the list in place.
            for (int line = 0; line < shipped.GetCount(); ++line)
                help.Add(shipped.Get(line));
            ShowAuthorLinks(help, c.webSite, c.mail);
            bool siteShown = false, mailShown = false;
            for (int line = 0; line < help.GetCount(); ++line) {
                const std::u16string text = help.Get(line);
                // No placeholder brace may remain after the links are filled in or removed.
                EXPECT_EQ(text.find(u'{'), std::u16string::npos) << QString::fromStdU16String(text).toStdString();
                EXPECT_EQ(text.find(u"kelvamor.example"), std::u16string::npos);
                siteShown |= text.find(site) != std::u16string::npos;
                mailShown |= text.find(mail) != std::u16string::npos;
            }
            EXPECT_EQ(siteShown, !c.webSite.empty());
            EXPECT_EQ(mailShown, !c.mail.empty());
            counts.push_back(help.GetCount());
        }
        // The menu's entry and the address line for each: at least two lines each.
        EXPECT_GE(counts[1] - counts[0], 2);
        EXPECT_GE(counts[2] - counts[0], 2);
        // The lines added for both equal the sum of those added for each alone, so the two
        // insertions do not depend on each other.
        EXPECT_EQ(counts[3] - counts[0], (counts[1] - counts[0]) + (counts[2] - counts[0]));
    }
}

TEST(AboutFactsTest, LinksGoToTheOpenerAsOneArgumentAndOnlyWhereTheyLeadSomewhere) {
    std::vector<std::u16string> opened;
    // The opener is replaced by a recorder that reports success; it is reset to null before the
    // comparison so that later tests get the default opener.
    SetShellExecuteFunction([&](const std::u16string& target) {
        opened.push_back(target);
        return true;
    });
    EXPECT_EQ(OpenWebSite(), WebSiteKnown());
    EXPECT_EQ(SendMail(), MailKnown());
    // A target with spaces, quotes and a semicolon must reach the opener as the one string given,
    // neither split nor escaped.
    EXPECT_TRUE(OpenLink(u"http://x.example/a b\";rm -rf ~"));
    SetShellExecuteFunction(nullptr);
    std::vector<std::u16string> expected;
    if (WebSiteKnown())
        expected.push_back(AuthorWebSite);
    if (MailKnown())
        expected.push_back(std::u16string(u"mailto:") + AuthorMail);
    expected.push_back(u"http://x.example/a b\";rm -rf ~");
    EXPECT_EQ(opened, expected);
}

} // namespace
} // namespace kelvamor
