/*
 * Tests the binary settings format and the TConfigFile object built on it. The format tests build
 * byte strings with RecordBytes and pass them straight to DecodeConfigFile, EncodeConfigFile and
 * the key helpers. The file tests write such bytes into a temporary folder, open a TConfigFile on
 * them, and compare the bytes on disk once the object leaves scope, which is when a pending change
 * gets saved. Message boxes go to a test callback, and inode numbers show whether a save replaced
 * the file.
 */
#include "support/ConfigFile.h"
#include "support/ConfigFormat.h"
#include "support/DesktopServices.h"
#include "support/NativePath.h"
#include "support/WideFiles.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace kelvamor {
namespace {

using test::readFileBytes;
using test::TempDir;
using test::writeFileBytes;

// The 20-byte header at the start of a file. Decoding compares it exactly, so "File" with a
// capital F is rejected.
const std::string Header = "Configuration file\r\n";

// Settings-file bytes built record by record, so each fixture shows what it holds.
class RecordBytes {
public:
    RecordBytes& Raw(const std::string& bytes) {
        Text += bytes;
        return *this;
    }
    // Each record is a one-byte key length, the key bytes and a one-byte type code, followed by
    // the value. A key longer than 255 bytes would wrap in the length byte.
    RecordBytes& Key(const std::string& key, std::uint8_t typeCode) {
        Text += static_cast<char>(key.size());
        Text += key;
        Text += static_cast<char>(typeCode);
        return *this;
    }
    // Type code 1 holds one byte, written as given, so values other than 0 and 1 can be stored.
    RecordBytes& Bool(const std::string& key, std::uint8_t value) {
        Key(key, 1);
        Text += static_cast<char>(value);
        return *this;
    }
    // Type code 2 holds a 32-bit little-endian integer, so -1 becomes FF FF FF FF.
    RecordBytes& Int(const std::string& key, std::int32_t value) {
        Key(key, 2);
        U32(static_cast<std::uint32_t>(value));
        return *this;
    }
    // Type codes 3 and 5 carry fixed ten-byte and eight-byte values, copied without
    // interpretation.
    RecordBytes& Extended(const std::string& key, const std::string& tenBytes) {
        Key(key, 3);
        Text += tenBytes;
        return *this;
    }
    // Type code 4 is an 8-bit string after a 16-bit little-endian length. Type code 6 below counts
    // its length in UTF-16 units of two bytes each.
    RecordBytes& Ansi(const std::string& key, const std::string& value) {
        Key(key, 4);
        U16(static_cast<std::uint16_t>(value.size()));
        Text += value;
        return *this;
    }
    RecordBytes& Quad(const std::string& key, const std::string& eightBytes) {
        Key(key, 5);
        Text += eightBytes;
        return *this;
    }
    RecordBytes& Wide(const std::string& key, const std::u16string& value) {
        Key(key, 6);
        U16(static_cast<std::uint16_t>(value.size()));
        for (char16_t c : value)
            U16(c);
        return *this;
    }
    // Bytes gives a whole file; Body gives only the records, for appending after a different or
    // repeated header.
    std::string Bytes() const { return Header + Text; }
    std::string Body() const { return Text; }

private:
    void U16(std::uint16_t v) {
        Text += static_cast<char>(v & 0xFF);
        Text += static_cast<char>(v >> 8);
    }
    void U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
    std::string Text;
};

std::u16string WidePath(const std::filesystem::path& path) {
    return FromFilesystemPath(path);
}

std::vector<std::string> KeysOf(const TConfigKeyList& params) {
    std::vector<std::string> keys;
    for (const auto& entry : params)
        keys.push_back(entry->Name);
    return keys;
}

// Returns what DecodeConfigFile returns, a count of decoded records, so a repeated key counts
// twice while leaving one entry.
std::size_t Decode(const std::string& bytes, TConfigKeyList& params) {
    return DecodeConfigFile(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), params);
}

// Gives zero when stat fails. A changed inode shows that a save put a new file in place instead of
// writing into the old one.
ino_t InodeOf(const std::filesystem::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// Answers every message box from the test and records what was asked.
class MessageBoxAnswers {
public:
    // Installs the callback for the object's lifetime, and the destructor removes it. Calls is
    // raised before answer runs, so an answer can see how many boxes have been shown so far.
    explicit MessageBoxAnswers(std::function<int()> answer) {
        SetMessageBoxFunction([this, answer](TMessageBoxOwner owner, const std::u16string& text,
                                             const std::u16string& caption, unsigned flags) {
            ++Calls;
            LastOwner = owner;
            LastText = text;
            LastCaption = caption;
            LastFlags = flags;
            return answer();
        });
    }
    ~MessageBoxAnswers() { SetMessageBoxFunction({}); }

    int Calls = 0;
    TMessageBoxOwner LastOwner = nullptr;
    std::u16string LastText, LastCaption;
    unsigned LastFlags = 0;
};

// ---- The byte format, without files ----

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> keys; // expected entries, in key order
};

// Each damaged record ends decoding, and the entries read before it stay. A type code outside 1 to
// 6, a missing type code, and any value shorter than its kind needs all count as damage.
TEST(ConfigFormat, DecodeStopsAtDamageAndKeepsWhatCameBefore) {
    const std::vector<DecodeCase> cases = {
        {"header only", RecordBytes().Bytes(), {}},
        {"empty file", "", {}},
        {"header cut short", Header.substr(0, 19), {}},
        {"wrong header", "Configuration File\r\n" + RecordBytes().Bool("A", 1).Body(), {}},
        {"type code 0 first", RecordBytes().Key("A", 0).Raw("\x01").Bytes(), {}},
        {"type code 7 after one record", RecordBytes().Bool("A", 1).Key("B", 7).Raw("\x01").Bytes(), {"A"}},
        {"integer cut off", RecordBytes().Bool("A", 1).Key("B", 2).Raw("\x01\x02").Bytes(), {"A"}},
        {"key cut off",
         RecordBytes()
             .Bool("A", 1)
             .Raw("\x0A"
                  "BCD")
             .Bytes(),
         {"A"}},
        {"type code missing",
         RecordBytes()
             .Bool("A", 1)
             .Raw("\x01"
                  "B")
             .Bytes(),
         {"A"}},
        {"ten-byte value cut off", RecordBytes().Bool("A", 1).Key("B", 3).Raw("123456789").Bytes(), {"A"}},
        {"8-bit string cut off",
         RecordBytes()
             .Bool("A", 1)
             .Key("B", 4)
             .Raw("\x05\x00"
                  "abcd")
             .Bytes(),
         {"A"}},
        {"8-bit string length cut off", RecordBytes().Bool("A", 1).Key("B", 4).Raw("\x05").Bytes(), {"A"}},
        {"eight-byte value cut off", RecordBytes().Bool("A", 1).Key("B", 5).Raw("1234567").Bytes(), {"A"}},
        {"UTF-16 string cut off",
         RecordBytes()
             .Bool("A", 1)
             .Key("B", 6)
             .Raw("\x02\x00"
                  "a\x00"
                  "b")
             .Bytes(),
         {"A"}},
        {"empty key and empty strings", RecordBytes().Ansi("", "").Wide("W", u"").Bytes(), {"", "W"}},
        {"unsorted file comes out sorted",
         RecordBytes().Int("zeta", 1).Int("Alpha", 2).Int("beta", 3).Bytes(),
         {"Alpha", "beta", "zeta"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TConfigKeyList params;
        Decode(c.bytes, params);
        EXPECT_EQ(KeysOf(params), c.keys);
    }
}

// The first record's spelling names the entry, while kind and value come from the later record.
// The string slot of the replaced kind is cleared.
TEST(ConfigFormat, RepeatedKeyKeepsFirstSpellingAndTakesLastKindAndValue) {
    TConfigKeyList params;
    const auto stored = Decode(RecordBytes().Ansi("Color", "red").Int("COLOR", 9).Bytes(), params);
    EXPECT_EQ(stored, 2u);
    ASSERT_EQ(params.Count(), 1u);
    const TConfigParam& entry = **params.begin();
    EXPECT_EQ(entry.Name, "Color");
    EXPECT_EQ(entry.Kind, TConfigKind::Integer);
    EXPECT_EQ(entry.IntValue, 9);
    EXPECT_TRUE(entry.AnsiValue.empty()) << "a string slot of the old kind must not linger";
}

TEST(ConfigFormat, LongStringsAreCutToWhatALengthFieldHolds) {
    TConfigKeyList params;
    auto entry = std::make_unique<TConfigParam>();
    entry->Name = "W";
    entry->Kind = TConfigKind::Wide;
    entry->WideValue = std::u16string(70000, u'x');
    params.Put(std::move(entry));
    auto ansi = std::make_unique<TConfigParam>();
    ansi->Name = "A";
    ansi->Kind = TConfigKind::Ansi;
    ansi->AnsiValue = std::string(70000, 'y');
    params.Put(std::move(ansi));

    const auto bytes = EncodeConfigFile(params);
    // 20 header bytes come first. Then A (length byte, key, type, two length bytes, 65535 bytes),
    // and then W, whose 65535 UTF-16 units take 131070 bytes; entries come out in key order.
    EXPECT_EQ(bytes.size(), 20u + (1 + 1 + 1 + 2 + 65535) + (1 + 1 + 1 + 2 + 2 * 65535));
    TConfigKeyList again;
    DecodeConfigFile(bytes, again);
    EXPECT_EQ(again.Find("W")->WideValue, std::u16string(65535, u'x'));
    EXPECT_EQ(again.Find("A")->AnsiValue, std::string(65535, 'y'));
}

// Only ASCII letters are folded. '_' is 0x5F, above 'B' at 0x42 but below 'b' at 0x62, so the
// expected order rules out an upper-case byte comparison. Normalising upper-cases a key and cuts
// it to 255 bytes, the most a key length byte holds.
TEST(ConfigFormat, KeysCompareWithoutCaseOfAsciiLettersOnly) {
    EXPECT_EQ(CompareConfigKeys("ScanFolder", "SCANFOLDER"), 0);
    EXPECT_LT(CompareConfigKeys("A", "b"), 0);
    EXPECT_LT(CompareConfigKeys("B", "BA"), 0);
    EXPECT_LT(CompareConfigKeys("A_", "AB"), 0) << "signs sort before letters, as the system's comparison puts them";
    EXPECT_NE(CompareConfigKeys("\xC4", "\xE4"), 0) << "no locale: bytes above 127 keep their case";
    EXPECT_EQ(NormalizeConfigKey("Last-font\xE4"), "LAST-FONT\xE4");
    EXPECT_EQ(NormalizeConfigKey(std::string(300, 'k')), std::string(255, 'K'));
}

// ---- The settings object on real files ----

class ConfigFileTest : public ::testing::Test {
protected:
    // Members are initialised in this order, so Dir exists before File is built from it, and File
    // exists before Name.
    TempDir Dir;
    std::filesystem::path File = Dir / "Kelvamor.cfg";
    std::u16string Name = WidePath(File);
};

TEST_F(ConfigFileTest, EveryKindIsWrittenBackUnchanged) {
    // Sorted already, so the rewritten file must be byte for byte the same. The boolean 2 checks
    // that a true value is kept as stored rather than normalised.
    const std::string original = RecordBytes()
                                     .Ansi("AnsiText", std::string("8-bit \xE9\x00z", 9))
                                     .Bool("Flag", 2)
                                     .Extended("Float10", std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x80\xFF", 10))
                                     .Int("Negative", -123456789)
                                     .Quad("Quad8", std::string("\xFF\xFE\x00\x01\x7F\x80\x10\x20", 8))
                                     .Wide("WideText", u"C:\\D\u00FCrer\\\U0001F600")
                                     .Bytes();
    writeFileBytes(File, original);
    {
        // Lookups succeed in any letter case ('negative', 'WIDETEXT'), and the destructor's save
        // keeps the spellings found in the file, which is what lets the bytes come back equal.
        TConfigFile config(Name);
        EXPECT_EQ(config.Params().Count(), 6u);
        EXPECT_TRUE(config.ReadBool("Flag", false));
        EXPECT_EQ(config.ReadInteger("negative", 0), -123456789);
        EXPECT_EQ(config.ReadString("WIDETEXT", u""), u"C:\\D\u00FCrer\\\U0001F600");
        config.WriteBool("Flag", true);
        EXPECT_TRUE(config.Modified()) << "loading entries counts as a change";
    }
    EXPECT_EQ(readFileBytes(File), original);
}

// A file with no entries loads unmodified, and reads that fall back to their default add nothing.
// So the destructor neither saves nor replaces the file, as the unchanged inode confirms.
TEST_F(ConfigFileTest, HeaderOnlyFileIsLeftAloneWhenNothingIsWritten) {
    writeFileBytes(File, Header);
    const ino_t before = InodeOf(File);
    {
        TConfigFile config(Name);
        EXPECT_FALSE(config.Modified());
        EXPECT_EQ(config.ReadInteger("Color", 4), 4);
        EXPECT_FALSE(config.Modified()) << "a read never adds an entry";
    }
    EXPECT_EQ(InodeOf(File), before);
    EXPECT_EQ(readFileBytes(File), Header);
}

// Reads of a missing file answer their defaults and create nothing. The first write creates the
// file, with the key upper-cased and the string stored as the UTF-16 kind.
TEST_F(ConfigFileTest, MissingFileGivesDefaultsAndIsCreatedByTheFirstWrite) {
    {
        TConfigFile config(Name);
        EXPECT_TRUE(config.ReadBool("ScanSubfolders", true));
        EXPECT_EQ(config.ReadString("ScanFolder", u"C:\\"), u"C:\\");
    }
    EXPECT_FALSE(std::filesystem::exists(File));
    {
        TConfigFile config(Name);
        config.WriteString("ScanFolder", u"/home/\u00E9");
    }
    EXPECT_EQ(readFileBytes(File), RecordBytes().Wide("SCANFOLDER", u"/home/\u00E9").Bytes());
}

// Save clears Modified, and each case below starts from a fresh save. A write counts only when
// kind or value differs: the key matches in any case, but string values compare with case, and a
// new key counts even with value 0.
TEST_F(ConfigFileTest, WritesSetModifiedOnlyOnARealChange) {
    TConfigFile config(Name);
    config.WriteInteger("Color", 3);
    config.WriteBool("ScanSubfolders", false);
    config.WriteString("ScanFolder", u"abc");
    EXPECT_TRUE(config.Modified());
    ASSERT_TRUE(config.Save());
    EXPECT_FALSE(config.Modified());

    struct Write {
        const char* name;
        std::function<void()> write;
        bool modifies;
    };
    const std::vector<Write> writes = {
        {"same integer, key in other case", [&] { config.WriteInteger("color", 3); }, false},
        {"same boolean", [&] { config.WriteBool("SCANSUBFOLDERS", false); }, false},
        {"same string", [&] { config.WriteString("ScanFolder", u"abc"); }, false},
        {"other integer", [&] { config.WriteInteger("Color", 4); }, true},
        {"other boolean", [&] { config.WriteBool("ScanSubfolders", true); }, true},
        {"string differing in case", [&] { config.WriteString("ScanFolder", u"ABC"); }, true},
        {"new key with a zero value", [&] { config.WriteInteger("Fresh", 0); }, true},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.name);
        ASSERT_TRUE(config.Save());
        w.write();
        EXPECT_EQ(config.Modified(), w.modifies);
    }
}

// Keys written by the program are upper-cased and saved in sorted order, so AZ_KEY comes before
// COLOR and LASTFONT, and true is stored as 1.
TEST_F(ConfigFileTest, KeysAreCaseInsensitiveAndStoredUpperCaseInOrder) {
    {
        TConfigFile config(Name);
        config.WriteInteger("Color", 5);
        config.WriteInteger("LastFont", 2);
        config.WriteBool("aZ_key", true);
        EXPECT_EQ(config.ReadInteger("COLOR", 0), 5);
        EXPECT_EQ(config.ReadInteger("color", 0), 5);
        EXPECT_EQ(config.Params().Count(), 3u);
    }
    EXPECT_EQ(readFileBytes(File), RecordBytes().Bool("AZ_KEY", 1).Int("COLOR", 5).Int("LASTFONT", 2).Bytes());
}

TEST_F(ConfigFileTest, ReadOfAnotherKindGivesTheDefaultAndConvertsTheEntry) {
    writeFileBytes(File, RecordBytes().Bool("Color", 1).Ansi("Language", "de").Bytes());
    {
        TConfigFile config(Name);
        // Saving first clears the change that loading marked, so the Modified check below can only
        // come from the read.
        ASSERT_TRUE(config.Save());
        // Reading a boolean entry as an integer answers the default 7 and turns the entry into an
        // integer holding 7.
        EXPECT_EQ(config.ReadInteger("Color", 7), 7);
        EXPECT_TRUE(config.Modified());
        EXPECT_EQ(config.ReadInteger("Color", 9), 7) << "the converted entry keeps the value first answered";
        EXPECT_EQ(config.ReadString("Language", u"en"), u"en");
    }
    // The file's spelling of a key survives a conversion by a read.
    EXPECT_EQ(readFileBytes(File), RecordBytes().Int("Color", 7).Wide("Language", u"en").Bytes());

    TConfigFile config(Name);
    EXPECT_EQ(config.ReadInteger("Color", 0), 7);
    // Reading as a boolean converts the entry again, and Find then reports the new kind under any
    // spelling of the key.
    EXPECT_FALSE(config.ReadBool("Color", false)) << "converted back to a boolean, answering the default";
    EXPECT_EQ(config.Find(TConfigKind::Bool, "COLOR")->Kind, TConfigKind::Bool);
}

// A write of another kind replaces the old entry, so only one entry remains, and the new one is
// stored under the upper-cased key. A read's conversion, by contrast, keeps the file's spelling.
TEST_F(ConfigFileTest, WriteOfAnotherKindReplacesTheEntryUnderTheProgramsSpelling) {
    writeFileBytes(File, RecordBytes().Bool("Color", 1).Bytes());
    {
        TConfigFile config(Name);
        config.WriteInteger("Color", 0);
        ASSERT_EQ(config.Params().Count(), 1u);
        EXPECT_EQ(config.ReadInteger("Color", 5), 0);
    }
    EXPECT_EQ(readFileBytes(File), RecordBytes().Int("COLOR", 0).Bytes());
}

// The 70000-unit string is stored cut to 65535 units. The 300-byte key is cut to 255 both when
// written and when looked up, so it finds its entry before and after reloading.
TEST_F(ConfigFileTest, TooLongStringAndKeyAreCutConsistently) {
    const std::string longKey(300, 'k');
    {
        TConfigFile config(Name);
        config.WriteString("Big", std::u16string(70000, u'\u00E9'));
        config.WriteInteger(longKey, 42);
        EXPECT_EQ(config.ReadInteger(longKey, 0), 42);
    }
    TConfigFile config(Name);
    EXPECT_EQ(config.ReadString("Big", u""), std::u16string(65535, u'\u00E9'));
    EXPECT_EQ(config.ReadInteger(longKey, 0), 42) << "a long key reads back after the save as before it";
}

// The second object writes nothing, but loading the one entry marks it modified. Its destructor
// therefore replaces the file with the same bytes under a new inode.
TEST_F(ConfigFileTest, EverySecondRunRewritesTheFile) {
    {
        TConfigFile config(Name);
        config.WriteInteger("ScaleM", 120);
    }
    const ino_t first = InodeOf(File);
    const std::string bytes = readFileBytes(File);
    { TConfigFile config(Name); }
    EXPECT_NE(InodeOf(File), first) << "loading any entry makes the run end with a save";
    EXPECT_EQ(readFileBytes(File), bytes);
}

TEST_F(ConfigFileTest, LockedFileAsksRetryOrCancelWithTheFilesName) {
    const std::string original = RecordBytes().Int("COLOR", 3).Bytes();
    writeFileBytes(File, original);
    // Opened with share mode 0, the file stays locked against the load, which then asks the user.
    // On cancel it gives up with no entries and nothing to save.
    TFileHandle writer = WideCreateFile(Name, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(writer.valid());

    {
        MessageBoxAnswers box([] { return IDCANCEL; });
        TConfigFile config(Name);
        EXPECT_EQ(box.Calls, 1);
        EXPECT_EQ(box.LastOwner, nullptr);
        EXPECT_EQ(box.LastText,
                  u"Cannot read data from the configuration file Kelvamor.cfg. Maybe it's already in use.");
        EXPECT_EQ(box.LastCaption, u"Error");
        EXPECT_EQ(box.LastFlags, 0x15u);
        EXPECT_EQ(config.Params().Count(), 0u);
        EXPECT_EQ(config.ReadInteger("Color", -1), -1);
    }
    EXPECT_EQ(readFileBytes(File), original) << "a cancelled load writes nothing";

    // The lambda names box before box is fully built, which works because the lambda runs only
    // when the load calls it. Calls is already 2 at the second answer, so the handle closes before
    // that retry and the load reads COLOR.
    MessageBoxAnswers box([&] {
        // The second answer comes after the other program let go of the file.
        if (box.Calls == 2)
            writer.close();
        return IDRETRY;
    });
    TConfigFile config(Name);
    EXPECT_EQ(box.Calls, 2);
    EXPECT_EQ(config.ReadInteger("Color", -1), 3);
}

TEST_F(ConfigFileTest, FailedSaveLeavesThePreviousFileWhole) {
    const std::string original = RecordBytes().Int("COLOR", 3).Bytes();
    writeFileBytes(File, original);
    ::chmod(File.c_str(), 0640);

    // A full disk, simulated by a file-size limit well below what the save needs.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    {
        TConfigFile config(Name);
        config.WriteString("ScanFolder", std::u16string(5000, u'x'));
        struct rlimit tight = saved;
        tight.rlim_cur = 4096;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
        EXPECT_FALSE(config.Save());
        // The limit is lifted before the destructor runs. The file still ends up original because
        // a failed Save clears Modified, as the missing-folder test checks, so nothing is saved
        // again.
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    }
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(readFileBytes(File), original);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Dir.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Kelvamor.cfg"}) << "no temporary file is left behind";

    // A save that succeeds keeps the permissions of the file it replaces.
    {
        TConfigFile config(Name);
        config.WriteInteger("Color", 4);
    }
    struct stat status {};
    ASSERT_EQ(::stat(File.c_str(), &status), 0);
    // The replacement file carries the 0640 mode set above.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(TConfigFile(Name).ReadInteger("Color", 0), 4);
}

// Save reports failure for a file with mode 0444 and leaves its bytes as they were.
TEST_F(ConfigFileTest, ReadOnlyFileIsNotReplaced) {
    const std::string original = RecordBytes().Int("COLOR", 3).Bytes();
    writeFileBytes(File, original);
    ::chmod(File.c_str(), 0444);
    TConfigFile config(Name);
    config.WriteInteger("Color", 4);
    EXPECT_FALSE(config.Save());
    EXPECT_EQ(readFileBytes(File), original);
}

// Saving through a link rewrites the file the link points to and leaves the link itself in place.
TEST_F(ConfigFileTest, SaveThroughASymbolicLinkReplacesItsTarget) {
    std::filesystem::create_directory(Dir / "real");
    writeFileBytes(Dir / "real" / "settings.cfg", RecordBytes().Int("COLOR", 3).Bytes());
    std::filesystem::create_symlink(Dir / "real" / "settings.cfg", File);
    {
        TConfigFile config(Name);
        config.WriteInteger("Color", 4);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(File));
    EXPECT_EQ(readFileBytes(Dir / "real" / "settings.cfg"), RecordBytes().Int("COLOR", 4).Bytes());
}

// A save with no folder to write into returns false and still clears Modified.
TEST_F(ConfigFileTest, SaveIntoAMissingFolderFailsQuietly) {
    TConfigFile config(WidePath(Dir / "gone" / "Kelvamor.cfg"));
    config.WriteInteger("Color", 1);
    EXPECT_FALSE(config.Save());
    EXPECT_FALSE(config.Modified());
}

TEST_F(ConfigFileTest, OversizedFileLoadsAsEmptySettings) {
    // Valid records all the way, so only the size can be what makes the load give up.
    std::string bytes = Header;
    const std::string record = RecordBytes().Bool("A", 1).Body();
    // Whole four-byte records are added until the size passes MaxFileSize, so the file is over the
    // limit by at most four bytes, and the load keeps none of it.
    while (bytes.size() <= TConfigFile::MaxFileSize)
        bytes += record;
    writeFileBytes(File, bytes);
    TConfigFile config(Name);
    EXPECT_EQ(config.Params().Count(), 0u);
    EXPECT_FALSE(config.ReadBool("A", false));
}

} // namespace
} // namespace kelvamor
