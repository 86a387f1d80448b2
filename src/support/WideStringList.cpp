/*
 * Implements a list of UTF-16 strings with attached values, in which Add, Move, Assign and the
 * loaders all go through the virtual item operations so that derived lists keep working; it also
 * implements a plain integer list. Storage is a vector sized to Capacity and grown in steps from
 * ListGrowthDelta, and only its first Count entries are items. BeginUpdate and EndUpdate nest by
 * counting. Loading turns bytes into UTF-16 text, and SetText splits that text into items,
 * replacing whatever the list held.
 */
#include "support/WideStringList.h"

#include "support/WholeFile.h"
#include "support/WideFiles.h"
#include "support/WideStrings.h"

#include <istream>
#include <iterator>

namespace kelvamor {

// Steps from an empty list: 0 to 4 to 8 to 12, then 12 to 28 (above 8, plus 16), 28 to 44 to 60 to
// 76, then 76 to 95 (above 64, plus 76 / 4 = 19).
int ListGrowthDelta(int capacity) {
    if (capacity > 64)
        return capacity / 4;
    if (capacity > 8)
        return 16;
    return 4;
}

// ---- TWideStringList: the virtual operations ----

void TWideStringList::InsertItem(int index, const std::u16string& text) {
    // An index equal to Count appends; anything else outside 0..Count is ignored.
    if (index < 0 || index > Count)
        return;
    // Grow keeps Entries sized to Capacity, so slot Count exists for the shifting below.
    if (Count == Capacity)
        Grow();
    for (int i = Count; i > index; --i)
        Entries[i] = std::move(Entries[i - 1]);
    Entries[index] = TWideStringEntry{text, 0};
    ++Count;
}

std::u16string TWideStringList::Get(int index) const {
    return ValidIndex(index) ? Entries[index].Text : std::u16string();
}

int TWideStringList::GetCount() const {
    return Count;
}

TListValue TWideStringList::GetObject(int index) const {
    return ValidIndex(index) ? Entries[index].Value : 0;
}

std::u16string TWideStringList::GetText() const {
    std::u16string text;
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        text += Get(i);
        text += u"\r\n";
    }
    return text;
}

void TWideStringList::Put(int index, const std::u16string& text) {
    if (ValidIndex(index))
        Entries[index].Text = text;
}

void TWideStringList::PutObject(int index, TListValue value) {
    if (ValidIndex(index))
        Entries[index].Value = value;
}

void TWideStringList::SetText(const std::u16string& text) {
    BeginUpdate();
    Clear();
    std::size_t pos = 0;
    const std::size_t end = text.size();
    while (pos < end && text[pos] != u'\0') {
        const std::size_t start = pos;
        while (pos < end && text[pos] != u'\r' && text[pos] != u'\n' && text[pos] != u'\0')
            ++pos;
        // Every line start yields an item, so "a\r\n\r\nb" gives "a", "" and "b". A final break
        // adds no empty item, so the text GetText produces reads back to the same items.
        Add(text.substr(start, pos - start));
        // CR LF is one break; LF CR is two, with an empty line between them.
        if (pos < end && text[pos] == u'\r')
            ++pos;
        if (pos < end && text[pos] == u'\n')
            ++pos;
    }
    EndUpdate();
}

void TWideStringList::SetUpdateState(bool /*updating*/) {}

int TWideStringList::Add(const std::u16string& text) {
    // The index is taken before inserting because the new item lands at the old count.
    const int index = GetCount();
    InsertItem(index, text);
    return index;
}

int TWideStringList::AddObject(const std::u16string& text, TListValue value) {
    const int index = Add(text);
    PutObject(index, value);
    return index;
}

void TWideStringList::AddStrings(const TWideStringList& other) {
    BeginUpdate();
    // Read the count once: other may be this list, and then the copies must not be copied again.
    const int count = other.GetCount();
    for (int i = 0; i < count; ++i)
        AddObject(other.Get(i), other.GetObject(i));
    EndUpdate();
}

void TWideStringList::Clear() {
    Entries.clear();
    // Memory is released and Capacity drops to 0, so growth restarts with a step of 4.
    Entries.shrink_to_fit();
    Count = 0;
    Capacity = 0;
}

void TWideStringList::Delete(int index) {
    if (!ValidIndex(index))
        return;
    for (int i = index; i + 1 < Count; ++i)
        Entries[i] = std::move(Entries[i + 1]);
    --Count;
    // The vacated last slot is reset so that the entries beyond Count hold no old text.
    Entries[Count] = TWideStringEntry{};
}

int TWideStringList::IndexOf(const std::u16string& text) const {
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
        if (WideCompareText(Get(i), text) == 0)
            return i;
    return -1;
}

void TWideStringList::Insert(int index, const std::u16string& text) {
    InsertItem(index, text);
}

void TWideStringList::Move(int from, int to) {
    const int count = GetCount();
    // Both ends are checked first: a target past the end would otherwise lose the item after its
    // Delete had already happened.
    if (from == to || from < 0 || from >= count || to < 0 || to >= count)
        return;
    BeginUpdate();
    const std::u16string text = Get(from);
    const TListValue value = GetObject(from);
    Delete(from);
    // After the Delete, to still addresses a position in the shortened list or its end, so the
    // item ends at index to: moving 0 to 2 in a, b, c gives b, c, a.
    InsertObject(to, text, value);
    EndUpdate();
}

// ---- TWideStringList: built on the virtual operations ----

void TWideStringList::Assign(const TWideStringList* other) {
    if (other == nullptr || other == this)
        return;
    BeginUpdate();
    Clear();
    AddStrings(*other);
    EndUpdate();
}

void TWideStringList::BeginUpdate() {
    // Only the outermost BeginUpdate reaches SetUpdateState; nested calls just count.
    if (UpdateCount == 0)
        SetUpdateState(true);
    ++UpdateCount;
}

void TWideStringList::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate is ignored, which keeps the count from going
    // negative.
    if (UpdateCount == 0)
        return;
    --UpdateCount;
    if (UpdateCount == 0)
        SetUpdateState(false);
}

void TWideStringList::InsertObject(int index, const std::u16string& text, TListValue value) {
    Insert(index, text);
    PutObject(index, value);
}

void TWideStringList::LoadFromFile(const std::u16string& path) {
    std::string bytes;
    TFileHandle file = WideCreateFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    // A file that cannot be opened or read whole reads as empty text, so the list ends up empty.
    if (!file.valid() || ReadWholeFile(file, bytes, MaxTextFileSize) != TWholeFileRead::Done)
        bytes.clear();
    // SetText clears the list first, so a failed or too-large read also empties a list that held
    // items.
    LoadFromBytes(bytes);
}

void TWideStringList::LoadFromStream(std::istream& stream) {
    // Reads the stream to its end with no size limit, unlike LoadFromFile.
    const std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    LoadFromBytes(bytes);
}

void TWideStringList::LoadFromBytes(const std::string& bytes) {
    // This pair encloses SetText's own pair, so a derived list sees a single update for the whole
    // load.
    BeginUpdate();
    std::size_t pos = 0;
    bool bigEndian = false;
    // FE FF means big-endian and FF FE little-endian, and the mark itself is skipped. Without a
    // mark the bytes are read as little-endian from the start, so 41 00 gives 'A'.
    if (bytes.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(bytes[0]);
        const auto b1 = static_cast<unsigned char>(bytes[1]);
        if (b0 == 0xFE && b1 == 0xFF) {
            bigEndian = true;
            pos = 2;
        } else if (b0 == 0xFF && b1 == 0xFE) {
            pos = 2;
        }
    }
    std::u16string text;
    // pos is 2 only when there are at least 2 bytes, so this subtraction cannot wrap.
    text.reserve((bytes.size() - pos) / 2);
    // A trailing odd byte is no character and is ignored.
    for (; pos + 1 < bytes.size(); pos += 2) {
        const auto first = static_cast<unsigned char>(bytes[pos]);
        const auto second = static_cast<unsigned char>(bytes[pos + 1]);
        text.push_back(bigEndian ? static_cast<char16_t>((first << 8) | second)
                                 : static_cast<char16_t>((second << 8) | first));
    }
    SetText(text);
    EndUpdate();
}

void TWideStringList::Grow() {
    Capacity += ListGrowthDelta(Capacity);
    // The new slots hold empty entries, and Count is unchanged.
    Entries.resize(static_cast<std::size_t>(Capacity));
}

// ---- TIntegerList ----

void TIntegerList::Add(std::int32_t value) {
    if (Count == Capacity) {
        // Count equals Capacity here, so this is the same step that TWideStringList::Grow takes.
        Capacity = Count + ListGrowthDelta(Capacity);
        Data.resize(static_cast<std::size_t>(Capacity));
    }
    Data[Count++] = value;
}

void TIntegerList::SetCount(int n) {
    if (n < 0)
        return;
    // Past the capacity, Capacity grows to exactly n rather than by a growth step. Shrinking keeps
    // the capacity.
    if (n > Capacity) {
        Capacity = n;
        Data.resize(static_cast<std::size_t>(Capacity));
    }
    // Zero-fills every newly counted slot, including ones that held values before an earlier
    // shrink: with 5, 6, 7, SetCount(1) then SetCount(3) gives 5, 0, 0.
    for (int i = Count; i < n; ++i)
        Data[i] = 0;
    Count = n;
}

std::int32_t TIntegerList::Get(int index) const {
    return index >= 0 && index < Count ? Data[index] : 0;
}

} // namespace kelvamor
