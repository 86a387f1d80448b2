/*
 * Tests TWideStringList, a list of UTF-16 strings each paired with a TListValue, and TIntegerList.
 * Items come in through Add, Insert, SetText, LoadFromStream, LoadFromFile, Assign and AddStrings.
 * Bulk operations run inside one BeginUpdate/EndUpdate pair and add items through SetUpdateState
 * and InsertItem, the virtuals an owner can override. Out-of-range indexes are ignored on writes
 * and give empty or zero values on reads, and capacity grows in fixed steps that the tests pin
 * down.
 */
#include "support/WideStringList.h"
#include "support/NativePath.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace kelvamor {
namespace {

using test::TempDir;
using test::writeFileBytes;

// Copies the strings out through the public getters so a whole list compares in one assertion.
std::vector<std::u16string> ItemsOf(const TWideStringList& list) {
    std::vector<std::u16string> items;
    for (int i = 0; i < list.GetCount(); ++i)
        items.push_back(list.Get(i));
    return items;
}

std::vector<TListValue> ValuesOf(const TWideStringList& list) {
    std::vector<TListValue> values;
    for (int i = 0; i < list.GetCount(); ++i)
        values.push_back(list.GetObject(i));
    return values;
}

// Low byte first for each unit, the byte order assumed when no mark is present.
std::string Utf16Le(const std::u16string& text) {
    std::string bytes;
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

std::string Utf16Be(const std::u16string& text) {
    std::string bytes;
    for (char16_t c : text) {
        bytes += static_cast<char>(c >> 8);
        bytes += static_cast<char>(c & 0xFF);
    }
    return bytes;
}

// A list that counts how often its owner would have to stop and resume redrawing, as the combo box
// and tab lists do.
class RecordingList : public TWideStringList {
public:
    // Records each change of update state: true when updating starts, false when it ends.
    void SetUpdateState(bool updating) override { Transitions.push_back(updating); }
    void InsertItem(int index, const std::u16string& text) override {
        ++Inserts;
        // Counts the insert, then keeps the base behaviour so the list still fills.
        TWideStringList::InsertItem(index, text);
    }
    std::vector<bool> Transitions;
    int Inserts = 0;
};

TEST(WideStringList, SetTextSplitsAtEveryKindOfLineBreak) {
    struct Case {
        const char* name;
        std::u16string text;
        std::vector<std::u16string> items;
    };
    const std::vector<Case> cases = {
        {"CR LF", u"a\r\nb\r\n", {u"a", u"b"}},
        {"no final break", u"a\r\nb", {u"a", u"b"}},
        {"lone CR and lone LF", u"a\rb\nc", {u"a", u"b", u"c"}},
        {"LF CR ends two lines", u"a\n\rb", {u"a", u"", u"b"}},
        {"blank line", u"a\r\n\r\nb", {u"a", u"", u"b"}},
        {"only a break", u"\r\n", {u""}},
        {"empty", u"", {}},
        {"NUL ends the text", std::u16string(u"a\r\nb\0c\r\n", 8), {u"a", u"b"}},
        {"NUL at the start", std::u16string(u"\0a", 2), {}},
        {"non-ASCII kept", u"\u00E9\U0001F600\r\n", {u"\u00E9\U0001F600"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TWideStringList list;
        // The list starts with one item, so each case also shows that SetText replaces rather than
        // appends.
        list.Add(u"old");
        list.SetText(c.text);
        EXPECT_EQ(ItemsOf(list), c.items);
    }
}

TEST(WideStringList, LoadsUtf16WithEitherByteOrderMarkOrNone) {
    const std::u16string text = u"a\r\nb";
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::u16string> items;
    };
    // Without a mark bytes are read as little-endian, so big-endian "a" (0x00 0x61) becomes
    // 0x6100; an odd last byte and a lone byte are dropped.
    const std::vector<Case> cases = {
        {"little-endian mark", "\xFF\xFE" + Utf16Le(text), {u"a", u"b"}},
        {"big-endian mark", "\xFE\xFF" + Utf16Be(text), {u"a", u"b"}},
        {"no mark is little-endian", Utf16Le(text), {u"a", u"b"}},
        {"big-endian without mark is misread", Utf16Be(u"a"), {u"\u6100"}},
        {"odd trailing byte ignored", "\xFF\xFE" + Utf16Le(u"\u00E9x") + "y", {u"\u00E9x"}},
        {"surrogate pair big-endian", "\xFE\xFF" + Utf16Be(u"\U0001F600"), {u"\U0001F600"}},
        {"mark only", "\xFF\xFE", {}},
        {"one byte", "a", {}},
        {"empty", "", {}},
    };
    TempDir dir;
    // Each case is read both from a stream and from a file, and the two must agree.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TWideStringList fromStream;
        std::istringstream stream(c.bytes);
        fromStream.LoadFromStream(stream);
        EXPECT_EQ(ItemsOf(fromStream), c.items);

        writeFileBytes(dir / "text.txt", c.bytes);
        TWideStringList fromFile;
        fromFile.LoadFromFile(FromFilesystemPath(dir / "text.txt"));
        EXPECT_EQ(ItemsOf(fromFile), c.items);
    }
}

TEST(WideStringList, MissingFileLoadsAsEmpty) {
    TempDir dir;
    TWideStringList list;
    list.Add(u"old");
    list.LoadFromFile(FromFilesystemPath(dir / "missing.txt"));
    // A missing file clears the list rather than keeping "old".
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(WideStringList, GetTextEndsEveryItemWithCrLf) {
    TWideStringList list;
    EXPECT_EQ(list.GetText(), u"");
    list.Add(u"a");
    list.Add(u"");
    list.Add(u"b");
    // Every item, the last and empty ones included, ends with CR LF, and an empty list gives an
    // empty string.
    EXPECT_EQ(list.GetText(), u"a\r\n\r\nb\r\n");
    TWideStringList copy;
    copy.SetText(list.GetText());
    // SetText reads back exactly the items GetText wrote.
    EXPECT_EQ(ItemsOf(copy), ItemsOf(list));
}

TEST(WideStringList, IndexOfIgnoresCaseBeyondAscii) {
    TWideStringList list;
    list.Add(u"Alpha");
    list.Add(u"\u00C9t\u00E9");
    list.Add(u"alpha");
    // Comparison ignores case, for accented letters too, and the search stops at the first match.
    EXPECT_EQ(list.IndexOf(u"ALPHA"), 0) << "the first match wins";
    EXPECT_EQ(list.IndexOf(u"\u00E9T\u00C9"), 1);
    EXPECT_EQ(list.IndexOf(u"Alph"), -1);
    // The empty string matches no item.
    EXPECT_EQ(list.IndexOf(u""), -1);
}

TEST(WideStringList, MoveCarriesValuesAndIgnoresEndsOutOfRange) {
    TWideStringList list;
    list.AddObject(u"a", 10);
    list.AddObject(u"b", 20);
    list.AddObject(u"c", 30);
    // Move takes the item out and reinserts it at the target: a,b,c becomes b,c,a, and values
    // 20,30,10 follow their strings.
    list.Move(0, 2);
    EXPECT_EQ(ItemsOf(list), (std::vector<std::u16string>{u"b", u"c", u"a"}));
    EXPECT_EQ(ValuesOf(list), (std::vector<TListValue>{20, 30, 10}));
    list.Move(2, 0);
    EXPECT_EQ(ItemsOf(list), (std::vector<std::u16string>{u"a", u"b", u"c"}));

    // Index 3 equals the count, so like -1 it is out of range; moving an item onto itself changes
    // nothing.
    for (auto [from, to] : {std::pair{0, 3}, {3, 0}, {-1, 1}, {1, -1}, {1, 1}}) {
        SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
        list.Move(from, to);
        EXPECT_EQ(ItemsOf(list), (std::vector<std::u16string>{u"a", u"b", u"c"})) << "no item may get lost";
    }
}

TEST(WideStringList, InsertDeleteAndIndexesOutOfRange) {
    TWideStringList list;
    list.Insert(0, u"b");
    list.Insert(0, u"a");
    // Inserting at 2 when the list holds two items appends.
    list.InsertObject(2, u"d", 4);
    list.Insert(2, u"c");
    EXPECT_EQ(ItemsOf(list), (std::vector<std::u16string>{u"a", u"b", u"c", u"d"}));
    EXPECT_EQ(list.GetObject(3), 4);
    EXPECT_EQ(list.GetObject(2), 0) << "a new item starts with value 0";

    list.Delete(1);
    list.Put(0, u"A");
    EXPECT_EQ(ItemsOf(list), (std::vector<std::u16string>{u"A", u"c", u"d"}));

    // Inserting at 5 or -1, deleting at 3 or -1 and writing at 3 or -1 each do nothing.
    list.Insert(5, u"x");
    list.Insert(-1, u"x");
    list.Delete(3);
    list.Delete(-1);
    list.Put(3, u"x");
    list.PutObject(-1, 9);
    EXPECT_EQ(ItemsOf(list), (std::vector<std::u16string>{u"A", u"c", u"d"}));
    // Reading past the end gives an empty string and value 0.
    EXPECT_EQ(list.Get(3), u"");
    EXPECT_EQ(list.GetObject(-1), 0);
}

TEST(WideStringList, AssignReplacesItemsAndValues) {
    TWideStringList source;
    source.AddObject(u"x", 1);
    source.AddObject(u"y", 2);
    TWideStringList list;
    list.AddObject(u"old", 9);

    // A null source leaves the list as it was.
    list.Assign(nullptr);
    EXPECT_EQ(ItemsOf(list), std::vector<std::u16string>{u"old"});
    list.Assign(&source);
    EXPECT_EQ(ItemsOf(list), ItemsOf(source));
    EXPECT_EQ(ValuesOf(list), ValuesOf(source));
    list.Assign(&list);
    EXPECT_EQ(ItemsOf(list), ItemsOf(source)) << "assigning a list to itself keeps its items";

    // Adding a list to itself copies its two items once, giving four, rather than also copying the
    // items being added.
    list.AddStrings(list);
    EXPECT_EQ(ItemsOf(list), (std::vector<std::u16string>{u"x", u"y", u"x", u"y"}));
}

TEST(WideStringList, BulkOperationsGoThroughTheVirtualsInOneUpdate) {
    TWideStringList source;
    source.Add(u"a");
    source.Add(u"b");
    struct Case {
        const char* name;
        std::function<void(RecordingList&)> operation;
        int inserts;
    };
    const std::vector<Case> cases = {
        {"SetText", [](RecordingList& l) { l.SetText(u"1\r\n2\r\n3"); }, 3},
        {"LoadFromStream",
         [](RecordingList& l) {
             std::istringstream in(Utf16Le(u"1\n2"));
             l.LoadFromStream(in);
         },
         2},
        {"Assign", [&](RecordingList& l) { l.Assign(&source); }, 2},
        {"AddStrings", [&](RecordingList& l) { l.AddStrings(source); }, 2},
        {"Move", [](RecordingList& l) { l.Move(0, 1); }, 1},
        {"nested updates",
         [](RecordingList& l) {
             l.BeginUpdate();
             l.SetText(u"z");
             l.BeginUpdate();
             l.EndUpdate();
             l.EndUpdate();
             l.EndUpdate(); // unbalanced: ignored
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingList list;
        list.Add(u"p");
        list.Add(u"q");
        // Reset after setup so only inserts made by the operation are counted.
        list.Inserts = 0;
        c.operation(list);
        // Every bulk operation, nested or not, yields exactly one start and one end of update; the
        // extra EndUpdate changes nothing.
        EXPECT_EQ(list.Transitions, (std::vector<bool>{true, false}));
        // Move counts one insert, since the moved item is put back through InsertItem.
        EXPECT_EQ(list.Inserts, c.inserts);
    }
}

TEST(WideStringList, CapacityGrowsBy4Then16ThenAQuarter) {
    TWideStringList list;
    std::vector<int> capacities;
    for (int i = 0; i < 100; ++i) {
        list.Add(u"x");
        if (capacities.empty() || capacities.back() != list.GetCapacity())
            capacities.push_back(list.GetCapacity());
    }
    // The observed steps: +4 up to 12, +16 up to 76, then a quarter of the capacity, 76 + 19 = 95
    // and 95 + 23 = 118.
    EXPECT_EQ(capacities, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95, 118}));
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    // Clear also frees the array, so capacity returns to 0.
    EXPECT_EQ(list.GetCapacity(), 0);
}

TEST(IntegerList, AddGetAndSetCount) {
    TIntegerList list;
    for (int i = 0; i < 10; ++i)
        list.Add(i * 7 - 20);
    EXPECT_EQ(list.GetCount(), 10);
    // Ten adds grow capacity 4, 8, 12.
    EXPECT_EQ(list.GetCapacity(), 12);
    EXPECT_EQ(list.Get(0), -20);
    // Item 9 is 9 * 7 - 20 = 43; out-of-range reads give 0.
    EXPECT_EQ(list.Get(9), 43);
    EXPECT_EQ(list.Get(10), 0);
    EXPECT_EQ(list.Get(-1), 0);

    list.SetCount(0);
    list.Add(5);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.Get(0), 5);
    // SetCount(0) keeps the array, so capacity stays 12.
    EXPECT_EQ(list.GetCapacity(), 12) << "resetting the count keeps the array";

    list.SetCount(100);
    // Growing the count sets capacity to exactly 100 and fills the new slots with 0.
    EXPECT_EQ(list.GetCapacity(), 100);
    EXPECT_EQ(list.Get(99), 0);
    list.Add(1);
    // 100 + 100 / 4 = 125.
    EXPECT_EQ(list.GetCapacity(), 125) << "count plus a quarter of the capacity";
    list.SetCount(-3);
    // A negative count is ignored, leaving 101.
    EXPECT_EQ(list.GetCount(), 101);
}

} // namespace
} // namespace kelvamor
