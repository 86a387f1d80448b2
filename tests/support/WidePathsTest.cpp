/*
 * Tests the UTF-16 path helpers, which split at '/' and treat a colon as an ordinary character,
 * and the conversion between UTF-16 names and native byte names, which must round-trip even bytes
 * that are not valid UTF-8.
 */
#include "support/WidePaths.h"
#include "support/NativePath.h"

#include <gtest/gtest.h>

namespace kelvamor {
namespace {

TEST(WidePaths, TrailingSeparator) {
    struct Case {
        std::u16string path, included, excluded;
    };
    // "/" loses its only separator and becomes empty; "dir//" loses just one separator, and
    // already ending in one gains none.
    const Case cases[] = {
        {u"", u"", u""},
        {u"/", u"/", u""},
        {u"/home", u"/home/", u"/home"},
        {u"/home/", u"/home/", u"/home"},
        {u"C:", u"C:/", u"C:"},
        {u"dir//", u"dir//", u"dir/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        EXPECT_EQ(IncludeTrailingBackslash(c.path), c.included);
        EXPECT_EQ(ExcludeTrailingBackslash(c.path), c.excluded);
    }
}

TEST(WidePaths, SplitIntoFolderAndName) {
    struct Case {
        std::u16string path, folder, name;
    };
    const Case cases[] = {
        {u"/usr/bin/tool", u"/usr/bin/", u"tool"},
        {u"/usr/bin/", u"/usr/bin/", u""},
        {u"tool.exe", u"", u"tool.exe"},
        {u"/tool", u"/", u"tool"},
        {u"", u"", u""},
        // The colon is an ordinary character here.
        {u"C:tool.exe", u"", u"C:tool.exe"},
        {u"Languages/Deutsch.txt", u"Languages/", u"Deutsch.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        EXPECT_EQ(WideExtractFilePath(c.path), c.folder);
        EXPECT_EQ(WideExtractFileName(c.path), c.name);
        // Folder and name split at the last '/', so joining them always rebuilds the path.
        EXPECT_EQ(WideExtractFilePath(c.path) + WideExtractFileName(c.path), c.path);
    }
}

TEST(WidePaths, LastDelimiterCountsFromOneAndNeverMatchesZero) {
    // Positions count from 1: in "a:b/c" the '/' is the fourth unit, and 0 means no delimiter was
    // found.
    EXPECT_EQ(LastDelimiter(u"/:", u"a:b/c"), 4u);
    EXPECT_EQ(LastDelimiter(u":", u"a:b/c"), 2u);
    EXPECT_EQ(LastDelimiter(u"/", u"abc"), 0u);
    EXPECT_EQ(LastDelimiter(u"/", u""), 0u);
    // A NUL in the delimiter set does not match the NUL in the text.
    EXPECT_EQ(LastDelimiter(std::u16string_view(u"\0/", 2), std::u16string_view(u"a\0b", 3)), 0u);
}

TEST(WidePaths, DriveRootPathKeepsTheWindowsForm) {
    // Drive numbers count from 0 for A, and the result keeps a backslash even though the other
    // helpers use '/'.
    EXPECT_EQ(DriveRootPath(0), u"A:\\");
    EXPECT_EQ(DriveRootPath(2), u"C:\\");
    EXPECT_EQ(DriveRootPath(25), u"Z:\\");
}

TEST(NativePath, Utf8NamesAndUndecodableBytesRoundTrip) {
    EXPECT_EQ(ToNativePath(u"Zażółć \U0001F600.doc"), "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xF0\x9F\x98\x80.doc");
    EXPECT_EQ(FromNativePath("Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xF0\x9F\x98\x80.doc"), u"Zażółć \U0001F600.doc");
    // Latin-1 bytes, an overlong slash, an encoded surrogate and a cut sequence: each byte is
    // kept as an escape unit and comes back unchanged.
    for (const std::string& name : {std::string("caf\xE9.doc"), std::string("\xC0\xAF"), std::string("\xED\xA0\x80"),
                                    std::string("x\xF0\x9F\x98")}) {
        const std::u16string wide = FromNativePath(name);
        EXPECT_EQ(ToNativePath(wide), name);
    }
    // A lone byte that is not UTF-8 becomes one unit in the low-surrogate range, 0xFF giving
    // 0xDCFF.
    EXPECT_EQ(FromNativePath("\xFF"), std::u16string(1, char16_t(0xDCFF)));
}

} // namespace
} // namespace kelvamor
