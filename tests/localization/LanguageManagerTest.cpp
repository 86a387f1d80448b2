/*
 * Tests TLanguageManager on a temporary folder of language files. LoadFolder reads the header of
 * each file the mask matches and sorts the languages with English first. SelectLanguage clamps the
 * index, hands the new charset to a TCharsetTarget and notifies listeners only when the index
 * really changes. Text looks up a key in the current language, then in English, then returns the
 * key itself. The last tests cover the program-wide manager functions, which must work both before
 * CreateLanguageManager and after FreeLanguageManager.
 */
#include "localization/LanguageManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "localization/CharsetTarget.h"
#include "localization/GlobalLanguageManager.h"
#include "support/NativePath.h"
#include "support/WidePaths.h"
#include "testsupport/TempDir.h"

namespace kelvamor {
namespace {

using namespace std::literals;
using test::TempDir;
using test::writeFileBytes;

// "Привет" in code page 1251, and "über" in UTF-8.
const std::string PrivetCp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";
// The same word in UTF-16. The Russian file's entry must decode to it through code page 1251, and
// LangWideToAnsi must encode it back to PrivetCp1251.
const std::u16string PrivetWide = u"\u041F\u0440\u0438\u0432\u0435\u0442";

// Stores every charset SelectLanguage hands on, in order, so the tests can check which selections
// reached the target.
class CharsetRecorder : public TCharsetTarget {
public:
    void SetCharset(std::uint8_t charset) override { Charsets.push_back(charset); }
    std::vector<int> Charsets;
};

// Bound as a listener through TNotifyMethod. It counts the notifications and keeps the sender of
// the last one.
struct NotificationCounter {
    int Calls = 0;
    void* LastSender = nullptr;
    void Changed(void* sender) {
        ++Calls;
        LastSender = sender;
    }
};

// Adds a trailing "/" because LoadFolder is given the folder in that form, and
// TLanguage::FileFolder is expected to equal it exactly.
std::u16string FolderOf(const TempDir& dir) {
    return FromFilesystemPath(dir.path()) + u"/";
}

// A folder of five language files as they come: English, a Russian file in code page 1251, a
// German file in UTF-8, an Armenian one, a file without any header, and a folder that matches the
// mask but is no file.
class LanguageFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // en.txt is the only file with HELP, so it alone tests the separator conversion.
        writeFileBytes(Dir / "en.txt", "NAME=English\r\nCHARSET=ANSI_CHARSET\r\nLOCALE=0409\r\n"
                                       "HELP=Languages\\Help\\en.txt\r\n[STRINGS]\r\n"
                                       "SA=\"English A\"\r\nSOnlyEnglish=\"Only in English\"\r\n");
        writeFileBytes(Dir / "ru.txt", "NAME=Russian\r\nCHARSET=RUSSIAN_CHARSET\r\nLOCALE=0419\r\n[STRINGS]\r\n"
                                       "SA=\"" +
                                           PrivetCp1251 + "\"\r\n");
        // German uses bare LF, a lower-case key "snul" and a NUL before its last entry. Armenian
        // below uses bare CR and has no CHARSET line, so its charset stays DEFAULT_CHARSET.
        writeFileBytes(Dir / "de.txt", "NAME=German\nCHARSET=UTF8_CHARSET\nLOCALE=0407\n[STRINGS]\n"
                                       "SA=\"\xC3\xBC"
                                       "ber\"\nsnul=\"before\"\n\0SAfterNul=\"x\"\n"s);
        writeFileBytes(Dir / "hy.txt", "NAME=Armenian\rLOCALE=042B\r[STRINGS]\rSA=\"hy\"\r");
        // An empty file still counts as a language with an empty name. The .bmp file falls outside
        // the mask, and the "Folder.txt" folder matches the mask but must not be listed.
        writeFileBytes(Dir / "empty.txt", "");
        writeFileBytes(Dir / "not-a-language.bmp", "NAME=Bitmap\r\n");
        std::filesystem::create_directory(Dir / "Folder.txt");
        Manager.LoadFolder(FolderOf(Dir), u"*.txt");
    }

    // Indices depend on the sort, so tests find a language by Name. The result is -1 when no
    // language has that name.
    int IndexOf(const std::u16string& name) const {
        for (int i = 0; i < Manager.LanguageCount(); ++i) {
            if (Manager.LanguageAt(i).Name == name)
                return i;
        }
        return -1;
    }

    TempDir Dir;
    CharsetRecorder Charsets;
    // Charsets is declared before Manager, so it is built first and outlives it. Manager keeps the
    // pointer to hand charsets on when a selection changes.
    TLanguageManager Manager{&Charsets};
};

TEST_F(LanguageFolder, ListsEveryFileSortedWithEnglishFirst) {
    ASSERT_EQ(Manager.LanguageCount(), 5);
    std::vector<std::u16string> names;
    for (int i = 0; i < Manager.LanguageCount(); ++i)
        names.push_back(Manager.LanguageAt(i).Name);
    // After English, the empty name sorts first and the rest follow in name order. This order
    // fixes the indices the later tests use, such as 1 for the headerless file, 2 for Armenian and
    // 4 for Russian.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"English", u"", u"Armenian", u"German", u"Russian"}));
    EXPECT_EQ(Manager.EnglishIndex(), 0);
    EXPECT_EQ(Manager.CurrentIndex(), -1);
    // LanguageAt checks its index and throws std::out_of_range instead of reading past the list.
    EXPECT_THROW(Manager.LanguageAt(5), std::out_of_range);

    const TLanguage& english = Manager.LanguageAt(0);
    EXPECT_EQ(english.FileFolder, FolderOf(Dir));
    EXPECT_EQ(english.FileName, u"en.txt");
    // Windows separators become the system's.
    EXPECT_EQ(english.HelpFile, std::u16string(u"Languages") + PathDelimiter + u"Help" + PathDelimiter + u"en.txt");
    // The code page comes from the charset: ANSI_CHARSET gives 1252 and RUSSIAN_CHARSET gives
    // 1251.
    EXPECT_EQ(english.CodePage, 1252);
    const TLanguage& russian = Manager.LanguageAt(IndexOf(u"Russian"));
    EXPECT_EQ(russian.CodePage, 1251);
    EXPECT_EQ(russian.Locale, 0x419);
    const TLanguage& headerless = Manager.LanguageAt(1);
    EXPECT_EQ(headerless.Charset, DEFAULT_CHARSET);
    EXPECT_EQ(headerless.Locale, 9);
}

// Keys match without regard to case, so "sa" finds "SA". English supplies keys the current
// language lacks, and an unknown key is shown as the key itself.
TEST_F(LanguageFolder, TextComesFromCurrentThenEnglishThenTheKey) {
    Manager.SelectLanguage(IndexOf(u"Russian"));
    EXPECT_EQ(Manager.Text(u"SA"), PrivetWide);
    EXPECT_EQ(Manager.Text(u"sa"), PrivetWide);
    EXPECT_EQ(Manager.Text(u"SOnlyEnglish"), u"Only in English");
    EXPECT_EQ(Manager.Text(u"SMissing"), u"SMissing");

    Manager.SelectLanguage(IndexOf(u"German"));
    EXPECT_EQ(Manager.Text(u"SA"), u"\u00FCber");
    // The German file's "snul" is found as "SNul", which shows the case-insensitive match on the
    // file side as well.
    EXPECT_EQ(Manager.Text(u"SNul"), u"before");
    EXPECT_EQ(Manager.Text(u"SAfterNul"), u"SAfterNul"); // the NUL ended the file

    // A file without header or strings falls back to English for everything.
    Manager.SelectLanguage(1);
    EXPECT_EQ(Manager.Text(u"SA"), u"English A");
}

TEST_F(LanguageFolder, SelectClampsAndNotifiesOnlyOnChange) {
    NotificationCounter counter;
    Manager.AddListener(TNotifyMethod::Of<&NotificationCounter::Changed>(&counter));

    struct Step {
        int request;
        int current;
        int notifications;
    };
    // Requests at or past the count go to the last index (4), and negative ones go to 0. Asking
    // for the current index again neither notifies nor hands on a charset, so three of the six
    // steps leave the count unchanged.
    const Step steps[] = {
        {2, 2, 1},              // Armenian
        {2, 2, 1},              // the current one again: nothing
        {99, 4, 2},             // too large: the last
        {4, 4, 2},  {-5, 0, 3}, // negative: the first
        {0, 0, 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.request);
        Manager.SelectLanguage(step.request);
        EXPECT_EQ(Manager.CurrentIndex(), step.current);
        EXPECT_EQ(counter.Calls, step.notifications);
    }
    EXPECT_EQ(counter.LastSender, &Manager);
    // Each effective change handed its charset on: Armenian (default), Russian, English.
    EXPECT_EQ(Charsets.Charsets, (std::vector<int>{DEFAULT_CHARSET, RUSSIAN_CHARSET, ANSI_CHARSET}));

    // Removal matches on the same object and the same member, so a freshly built TNotifyMethod
    // removes the listener. The change to index 3 (German) then goes uncounted.
    Manager.RemoveListener(TNotifyMethod::Of<&NotificationCounter::Changed>(&counter));
    Manager.SelectLanguage(3);
    EXPECT_EQ(counter.Calls, 3);
}

// Armenian has its own colon character, while the other languages keep ":". The ellipsis is
// U+2026.
TEST_F(LanguageFolder, ArmenianWritesItsOwnColon) {
    Manager.SelectLanguage(IndexOf(u"Armenian"));
    EXPECT_EQ(Manager.Punctuation().ColonText, u"\u055D");
    EXPECT_EQ(Manager.Punctuation().ColonSpaceText, u"\u055D ");
    EXPECT_EQ(Manager.Punctuation().EllipsisText, u"\u2026");
    Manager.SelectLanguage(IndexOf(u"Russian"));
    EXPECT_EQ(Manager.Punctuation().ColonText, u":");
    EXPECT_EQ(Manager.Punctuation().ColonSpaceText, u": ");
}

TEST_F(LanguageFolder, DefaultLanguageFollowsThePrimaryLanguage) {
    struct Case {
        std::uint32_t systemLanguage;
        const char16_t* expected;
    };
    // Matching is by primary language, so 0x0807 and 0x0C07 find German with its 0x0407. A system
    // language that no file shares falls back to English.
    const Case cases[] = {
        {0x0419, u"Russian"},     {0x0807, u"German"},                         // Swiss German: same primary language
        {0x0C07, u"German"},      {0x042B, u"Armenian"}, {0x0411, u"English"}, // Japanese is not here: English
        {0x0000, u"English"},     // unknown: the system default, English on this system
        {0x12340419, u"Russian"}, // only the low 16 bits count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.systemLanguage);
        EXPECT_EQ(Manager.LanguageAt(Manager.DefaultLanguageIndex(c.systemLanguage)).Name, c.expected);
    }
}

// English is found by a name match in any case, yet the sort is plain byte order with no
// English-first step for "english". English still backs up missing keys for other languages, here
// Zulu at index 1.
TEST(LanguageManagerFallback, LowerCaseEnglishIsFoundButNotSortedFirst) {
    TempDir dir;
    writeFileBytes(dir / "a.txt", "NAME=Alpha\r\n[STRINGS]\r\n");
    writeFileBytes(dir / "e.txt", "NAME=english\r\n[STRINGS]\r\nSKey=\"fallback\"\r\n");
    writeFileBytes(dir / "z.txt", "NAME=Zulu\r\n[STRINGS]\r\n");
    TLanguageManager manager;
    manager.LoadFolder(FolderOf(dir), u"*.txt");
    ASSERT_EQ(manager.LanguageCount(), 3);
    // Plain byte order: "Z" (0x5A) before "e" (0x65).
    EXPECT_EQ(manager.LanguageAt(0).Name, u"Alpha");
    EXPECT_EQ(manager.LanguageAt(1).Name, u"Zulu");
    EXPECT_EQ(manager.EnglishIndex(), 2);
    manager.SelectLanguage(1);
    EXPECT_EQ(manager.Text(u"SKey"), u"fallback");
    // With no language whose primary language is English either, the default is the first.
    EXPECT_EQ(manager.DefaultLanguageIndex(0x0411), 0);
}

// With no English file, EnglishIndex points at the first language, index 0. SelectLanguage(-1)
// clamps to 0, and keys missing there show as the keys.
TEST(LanguageManagerFallback, WithoutEnglishMissingKeysShowAsKeys) {
    TempDir dir;
    writeFileBytes(dir / "de.txt", "NAME=German\r\nLOCALE=0407\r\n[STRINGS]\r\nSKey=\"Wert\"\r\n");
    TLanguageManager manager;
    manager.LoadFolder(FolderOf(dir), u"*.txt");
    EXPECT_EQ(manager.EnglishIndex(), 0);
    manager.SelectLanguage(-1);
    EXPECT_EQ(manager.CurrentIndex(), 0);
    EXPECT_EQ(manager.Text(u"SKey"), u"Wert");
    EXPECT_EQ(manager.Text(u"SOther"), u"SOther");
}

// With no languages, a selection of any index leaves CurrentIndex at -1, and Text still answers
// with the key.
TEST(LanguageManagerFallback, EmptyFolderHasNothingToSelect) {
    TempDir dir;
    TLanguageManager manager;
    manager.LoadFolder(FolderOf(dir), u"*.txt");
    EXPECT_EQ(manager.LanguageCount(), 0);
    manager.SelectLanguage(-1);
    manager.SelectLanguage(3);
    EXPECT_EQ(manager.CurrentIndex(), -1);
    EXPECT_EQ(manager.Text(u"SKey"), u"SKey");
}

TEST(LanguageHeaderFile, OnlyTheFirst512BytesAreRead) {
    TempDir dir;
    // NAME is read, but the NATIVENAME line of more than 520 bytes pushes LOCALE past byte 512, so
    // Locale stays 9.
    const std::string longHeader =
        "NAME=Late\r\nNATIVENAME=" + std::string(520, 'x') + "\r\nLOCALE=0419\r\n[STRINGS]\r\n";
    writeFileBytes(dir / "late.txt", longHeader + "SKey=\"value\"\r\n");
    TLanguage language;
    language.ReadHeader(FromFilesystemPath(dir / "late.txt"));
    EXPECT_EQ(language.Name, u"Late");
    EXPECT_EQ(language.Locale, 9);
    // The strings section is read from the whole file all the same.
    TBiStringList table;
    // LoadStrings reads the whole file, not just the header bytes, so SKey is found after the long
    // header.
    language.LoadStrings(table);
    std::string value;
    EXPECT_TRUE(table.Lookup("SKey", value));

    // A file that does not exist still sets FileName and leaves Name empty. LoadStrings then
    // empties the reused table, as the count of 0 after SKey was loaded shows.
    TLanguage missing;
    missing.ReadHeader(FromFilesystemPath(dir / "missing.txt"));
    EXPECT_EQ(missing.FileName, u"missing.txt");
    EXPECT_TRUE(missing.Name.empty());
    missing.LoadStrings(table);
    EXPECT_EQ(table.Count(), 0u);
}

// ---- The program-wide manager ----------------------------------------------------------------

class GlobalManager : public LanguageFolder {
protected:
    // Frees the program-wide manager after each test, so no test finds one left over from another.
    void TearDown() override { FreeLanguageManager(); }
};

TEST_F(GlobalManager, ModuleFunctionsFollowTheManagerLifetime) {
    FreeLanguageManager();
    EXPECT_EQ(LanguageManager(), nullptr);
    // Without a manager, GetLangText gives an empty string, not the key, and the other functions
    // fall back to ":" and a plain conversion of ASCII.
    EXPECT_EQ(GetLangText(u"SA"), u"");
    EXPECT_EQ(ColonText(), u":");
    EXPECT_EQ(LangWideToAnsi(u"abc"), "abc");

    CharsetRecorder charsets;
    // The program-wide manager gets its own recorder. Creating it hands on no charset, as the
    // single RUSSIAN_CHARSET entry below shows.
    CreateLanguageManager(FolderOf(Dir), u"*.txt", &charsets);
    ASSERT_NE(LanguageManager(), nullptr);
    EXPECT_EQ(LanguageManager()->LanguageCount(), 5);
    // Before a language is selected, English answers.
    EXPECT_EQ(GetLangText(u"SA"), u"English A");

    LanguageManager()->SelectLanguage(4); // Russian
    EXPECT_EQ(GetLangText(u"SA"), PrivetWide);
    EXPECT_EQ(GetLangText(u"SMissing"), u"SMissing");
    // LangWideToAnsi encodes with the current language's code page, here 1251.
    EXPECT_EQ(LangWideToAnsi(PrivetWide), PrivetCp1251);
    EXPECT_EQ(charsets.Charsets, (std::vector<int>{RUSSIAN_CHARSET}));

    LanguageManager()->SelectLanguage(2); // Armenian
    EXPECT_EQ(ColonText(), u"\u055D");
    EXPECT_EQ(ColonSpaceText(), u"\u055D ");
    EXPECT_EQ(EllipsisText(), u"\u2026");

    FreeLanguageManager();
    EXPECT_EQ(LanguageManager(), nullptr);
    EXPECT_EQ(GetLangText(u"SA"), u"");
}

} // namespace
} // namespace kelvamor
