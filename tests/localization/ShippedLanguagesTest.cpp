// The language files the program ships: every key the windows look up is there, with a text that
// decodes cleanly, and every file the headers name exists.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "localization/BiStringList.h"
#include "localization/Language.h"
#include "localization/LanguageManager.h"
#include "support/NativePath.h"
#include "support/WideStrings.h"
#include "testsupport/TempDir.h"

namespace kelvamor {
namespace {

// KELVAMOR_SOURCE_DIR comes from the build. ProgramFolder is the base that help, history and
// thanks names are resolved from, while the language files and flags sit in LanguagesFolder.
const std::filesystem::path ProgramFolder = std::filesystem::path(KELVAMOR_SOURCE_DIR) / "resources";
const std::filesystem::path LanguagesFolder = ProgramFolder / "Languages";

// Every key a window asks for.
constexpr std::array<const char*, 89> ProgramKeys{
    "SAboutAuthor",
    "SAboutDate",
    "SAboutDescription",
    "SAboutInfo",
    "SAboutMail",
    "SAboutTitle",
    "SAboutVersion",
    "SAboutWebSite",
    "SActionAbout",
    "SActionContents",
    "SActionExit",
    "SActionSendMail",
    "SActionStart",
    "SActionStop",
    "SActionWebSite",
    "SApplicationAuthor",
    "SApplicationDescription",
    "SApplicationTitle",
    "SButtonBrowse",
    "SButtonCancel",
    "SButtonClose",
    "SButtonMail",
    "SButtonNewFolder",
    "SButtonOkay",
    "SButtonWebSite",
    "SBytesSaved",
    "SCheckSubfolders",
    "SColorTheme",
    "SCompoundFound",
    "SCreateFolder",
    "SFolderNameDots",
    "SFolderNameSeparator",
    "SFolderExists",
    "SFolderNameTooLong",
    "SFolderNotAllowed",
    "SFolderDiskFull",
    "SFolderParentGone",
    "SFolderNotCreated",
    // The main window's Details button and the list of documents left as they were.
    "SButtonDetails",
    "SFormDetails",
    "SColumnDocument",
    "SColumnReason",
    "SReasonDamaged",
    "SReasonInUse",
    "SReasonReadOnly",
    "SReasonFailed",
    "SReasonChanged",
    "SReasonHardLinked",
    "SReasonOwner",
    "SReasonUnreadable",
    "SReasonLockedUnread",
    "SReasonPathTooLong",
    "SReasonUnreadableFolder",
    "SButtonCopy",
    "SLabelProgress",
    "SDocumentAll",
    "SDocumentExcel",
    "SDocumentPageMaker",
    "SDocumentPowerPoint",
    "SDocumentProject",
    "SDocumentPublisher",
    "SDocumentVisio",
    "SDocumentWord",
    "SDocumentWorks",
    "SError",
    "SFilesExamined",
    "SFormAbout",
    "SFormHelp",
    "SFormMain",
    "SLabelCurrentPath",
    "SLabelFolder",
    "SLabelMask",
    "SLabelNewFolder",
    "SMenuColor",
    "SMenuFile",
    "SMenuFont",
    "SMenuHelp",
    "SMenuLanguage",
    "SMenuView",
    "SMyComputer",
    "SNotifySelectFolder",
    "SNotifyNoSuchFolder",
    "SNotifyNotAFolder",
    "SDigitGroupSeparator",
    "SSelectFolder",
    "SSheetAbout",
    "SSheetHistory",
    "SSheetLabyrinth",
    "SSheetThanks",
};

// Every key the command-line compactor asks for besides the result labels above.
constexpr std::array<const char*, 38> CommandLineKeys{
    "SCliDryRun",
    "SCliStopped",
    "SCliNotCompacted",
    "SCliOutcomeInUse",
    "SCliOutcomeReadOnly",
    "SCliOutcomeDamaged",
    "SCliOutcomeFailed",
    "SCliOutcomeChanged",
    "SCliOutcomeHardLinked",
    "SCliNotExamined",
    "SCliOutcomeOwner",
    "SCliOutcomeUnreadable",
    "SCliOutcomeLockedUnread",
    "SCliOutcomePathTooLong",
    "SCliOutcomeUnreadableFolder",
    "SCliLeftoverRemoved",
    "SCliLeftoverKept",
    "SCliCountingFiles",
    "SCliTryHelp",
    "SCliUnknownOption",
    "SCliAmbiguousOption",
    "SCliOptionTakesNoValue",
    "SCliOptionNeedsType",
    "SCliOptionNeedsFolder",
    "SCliOptionNeedsFileName",
    "SCliOptionNeedsNumber",
    "SCliUnknownDocumentType",
    "SCliBadJobCount",
    "SCliNoPath",
    "SCliJsonNeedsReport",
    "SCliNullNeedsFilesFrom",
    "SCliNoSuchPath",
    "SCliBackupInsideFolder",
    "SCliCannotWriteReport",
    "SCliCannotReadList",
    "SCliReportIsDocument",
    "SCliReportExamined",
    "SCliBackupNotFolder",
};

// The header values each shipped file must produce. codePage is only compared for files that are
// not UTF-8, which is why Russian lists 0.
struct ShippedLanguage {
    const char* file;
    const char16_t* name;
    std::uint8_t charset;
    bool utf8;
    std::uint16_t codePage;
    std::int32_t locale;
};

// Between them the files use every decoding path: four code pages of their own and UTF-8.
constexpr std::array<ShippedLanguage, 9> ShippedLanguages{{
    {"English.txt", u"English", ANSI_CHARSET, false, 1252, 0x0409},
    {"German.txt", u"German", ANSI_CHARSET, false, 1252, 0x0407},
    {"French.txt", u"French", ANSI_CHARSET, false, 1252, 0x040C},
    {"Spanish.txt", u"Spanish", ANSI_CHARSET, false, 1252, 0x0C0A},
    {"Italian.txt", u"Italian", ANSI_CHARSET, false, 1252, 0x0410},
    {"Polish.txt", u"Polish", EASTEUROPE_CHARSET, false, 1250, 0x0415},
    {"Russian.txt", u"Russian", DEFAULT_CHARSET, true, 0, 0x0419},
    {"Japanese.txt", u"Japanese", SHIFTJIS_CHARSET, false, 932, 0x0411},
    {"Chinese.txt", u"Chinese (Simplified)", GB2312_CHARSET, false, 936, 0x0804},
}};

// Strict UTF-8: shortest forms, no surrogates, nothing above U+10FFFF, nothing cut off.
bool IsValidUtf8(std::string_view bytes) {
    // Walks one encoded character at a time. Lead bytes C0, C1 and F5 to FF are rejected at once,
    // which rules out overlong two-byte forms and values past the four-byte range.
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        int length = 0;
        std::uint32_t value = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            value = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            value = lead & 0x07;
        } else {
            return false;
        }
        // Rejects a character cut off at the end before any continuation byte is read.
        if (i + static_cast<std::size_t>(length) > bytes.size())
            return false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (next & 0x3F);
        }
        // Worked examples: E0 80 80 builds 0, below 0x800, so it is overlong. ED A0 80 builds
        // 0xD800, a surrogate. F4 90 80 80 builds 0x110000, above 0x10FFFF.
        if ((length == 3 && value < 0x800) || (length == 4 && value < 0x10000) || value > 0x10FFFF ||
            (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

// ReadHeader takes only the header. Tests that need entries call LoadStrings on the result, which
// reads the whole file.
TLanguage ReadShipped(const ShippedLanguage& shipped) {
    TLanguage language;
    language.ReadHeader(FromFilesystemPath(LanguagesFolder / shipped.file));
    return language;
}

// A missing file gives an empty string, so the size assertions below report it as a failure.
std::string ReadBytes(const std::filesystem::path& file) {
    return std::filesystem::exists(file) ? test::readFileBytes(file) : std::string();
}

class ShippedLanguageFile : public ::testing::TestWithParam<ShippedLanguage> {};

TEST_P(ShippedLanguageFile, HeaderFitsAndNamesItsEncoding) {
    const ShippedLanguage& shipped = GetParam();
    const std::string bytes = ReadBytes(LanguagesFolder / shipped.file);
    ASSERT_FALSE(bytes.empty());
    const std::size_t strings = bytes.find("[STRINGS]");
    ASSERT_NE(strings, std::string::npos);
    // "[STRINGS]" is 9 bytes, so the whole marker line must end within the header limit, or
    // ReadHeader would run past it into the entries.
    EXPECT_LE(strings + 9, LanguageHeaderSize);
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF") << "a byte-order mark would hide the first header key";

    const TLanguage language = ReadShipped(shipped);
    EXPECT_EQ(language.Name, shipped.name);
    EXPECT_EQ(language.Charset, shipped.charset);
    EXPECT_EQ(language.Utf8, shipped.utf8);
    if (!shipped.utf8) {
        EXPECT_EQ(language.CodePage, shipped.codePage);
    }
    EXPECT_EQ(language.Locale, shipped.locale);
}

// Keys must be non-empty and unique. Each key the programs ask for must be present with a
// non-empty value, and the value must decode without loss in the file's encoding.
TEST_P(ShippedLanguageFile, EveryKeyHasATextThatDecodesCleanly) {
    const TLanguage language = ReadShipped(GetParam());
    TBiStringList table;
    language.LoadStrings(table);

    std::set<std::string> keys;
    for (const std::string& key : table.KeyList()) {
        EXPECT_FALSE(key.empty()) << "an entry without a key (a line without \"=\")";
        EXPECT_TRUE(keys.insert(key).second) << "key given twice: " << key;
    }
    std::vector<const char*> wanted(ProgramKeys.begin(), ProgramKeys.end());
    wanted.insert(wanted.end(), CommandLineKeys.begin(), CommandLineKeys.end());
    for (const char* key : wanted) {
        SCOPED_TRACE(key);
        std::string value;
        ASSERT_TRUE(table.Lookup(key, value));
        EXPECT_FALSE(value.empty());
        if (language.Utf8) {
            EXPECT_TRUE(IsValidUtf8(value));
        } else {
            // Starts at true, so the check fails unless CodePageToWide clears the flag.
            bool lossy = true;
            const std::u16string text = CodePageToWide(value, language.CodePage, &lossy);
            EXPECT_FALSE(lossy);
            EXPECT_EQ(text.find(u'\uFFFD'), std::u16string::npos);
            // What decodes must encode back to the same bytes, so LangWideToAnsi round-trips too.
            EXPECT_EQ(WideToCodePage(text, language.CodePage), value);
        }
    }
    // All wanted keys are found and no key repeats, so equal counts mean the table holds exactly
    // the wanted keys, provided the two key arrays share none.
    EXPECT_EQ(table.Count(), wanted.size()) << "keys the programs never ask for";
}

// The character after a single "&", upper-cased; none when the caption has no accelerator.
std::u16string Accelerator(const std::u16string& caption) {
    std::u16string found;
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        ++i;
        if (caption[i] != u'&')
            found = WideToUpper(caption.substr(i, 1));
    }
    return found;
}

TEST_P(ShippedLanguageFile, AcceleratorsDifferWithinEachWindowAndMenu) {
    const TLanguage language = ReadShipped(GetParam());
    TBiStringList table;
    language.LoadStrings(table);
    // Decodes a value with the language's own encoding, so accelerators are compared as UTF-16
    // text.
    const auto text = [&](const char* key) {
        std::string value;
        table.Lookup(key, value);
        return language.DecodeValue(value);
    };
    struct Group {
        const char* name;
        std::vector<const char*> keys;
    };
    // Each group lists captions shown together. Each caption must have an accelerator that no
    // other caption in its group uses, compared in upper case.
    const Group groups[] = {
        {"main window",
         {"SMenuFile", "SMenuView", "SMenuHelp", "SLabelMask", "SLabelFolder", "SButtonBrowse", "SCheckSubfolders",
          "SActionStart", "SActionStop", "SButtonDetails"}},
        {"File menu", {"SActionStart", "SActionStop", "SActionExit"}},
        {"View menu", {"SMenuLanguage", "SMenuFont", "SMenuColor"}},
        {"Help menu", {"SActionContents", "SActionWebSite", "SActionSendMail", "SActionAbout"}},
        {"select-folder dialog", {"SButtonNewFolder"}},
        {"create-folder dialog", {"SLabelNewFolder"}},
        {"about window", {"SButtonWebSite", "SButtonMail"}},
        {"details window", {"SButtonCopy"}},
    };
    for (const Group& group : groups) {
        SCOPED_TRACE(group.name);
        std::set<std::u16string> used;
        for (const char* key : group.keys) {
            const std::u16string accelerator = Accelerator(text(key));
            EXPECT_FALSE(accelerator.empty()) << key << " has no accelerator";
            EXPECT_TRUE(used.insert(accelerator).second) << key << " repeats an accelerator";
        }
    }
}

TEST_P(ShippedLanguageFile, FlagAndTextFilesExist) {
    const TLanguage language = ReadShipped(GetParam());
    const std::filesystem::path flag = LanguagesFolder / ToFilesystemPath(language.Flag);
    const std::string bitmap = ReadBytes(flag);
    // 54 bytes is the smallest size that holds a bitmap's file header and info header. "BM" is the
    // bitmap signature.
    ASSERT_GE(bitmap.size(), 54u) << flag;
    EXPECT_EQ(bitmap.substr(0, 2), "BM");

    // Help, history and thanks names are resolved from ProgramFolder. Each must be UTF-16
    // little-endian with a byte-order mark, an even number of bytes and more than 100 bytes long.
    for (const std::u16string* name : {&language.HelpFile, &language.HistoryFile, &language.ThanksFile}) {
        const std::filesystem::path file = ProgramFolder / ToFilesystemPath(*name);
        SCOPED_TRACE(file.string());
        const std::string bytes = ReadBytes(file);
        ASSERT_GT(bytes.size(), 100u);
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE") << "UTF-16 little-endian with a byte-order mark";
        EXPECT_EQ(bytes.size() % 2, 0u);
        // Not a language file: those live beside the flags, texts one folder down.
        EXPECT_NE(file.parent_path(), LanguagesFolder);
    }
}

// Names each test case after its file name up to the first dot, so "English.txt" becomes
// "English".
INSTANTIATE_TEST_SUITE_P(Languages, ShippedLanguageFile, ::testing::ValuesIn(ShippedLanguages),
                         [](const ::testing::TestParamInfo<ShippedLanguage>& info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

TEST(ShippedLanguageFolder, LoadsNineLanguagesWithEnglishFirst) {
    TLanguageManager manager;
    manager.LoadFolder(FromFilesystemPath(LanguagesFolder) + u"/", u"*.txt");
    ASSERT_EQ(manager.LanguageCount(), static_cast<int>(ShippedLanguages.size()));
    EXPECT_EQ(manager.LanguageAt(0).Name, u"English");
    EXPECT_EQ(manager.EnglishIndex(), 0);
    for (const ShippedLanguage& shipped : ShippedLanguages) {
        SCOPED_TRACE(shipped.file);
        // Each shipped locale must lead DefaultLanguageIndex back to its own file, so no two files
        // may compete for one primary language.
        const int index = manager.DefaultLanguageIndex(static_cast<std::uint32_t>(shipped.locale));
        EXPECT_EQ(manager.LanguageAt(index).Name, shipped.name);
        manager.SelectLanguage(index);
        // The title is the same in every language, while SMenuFile must be translated and so never
        // falls back to the key.
        EXPECT_EQ(manager.Text(u"SApplicationTitle"), u"Kelvamor");
        EXPECT_NE(manager.Text(u"SMenuFile"), u"SMenuFile");
    }
}

} // namespace
} // namespace kelvamor
