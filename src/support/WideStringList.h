#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace kelvamor {

// The one-word value attached to each item: an object pointer or a number, never owned by the list.
using TListValue = std::intptr_t;

// An ordered (never sorted) list of UTF-16 strings, each with an attached value.
// The combo box and tab control item lists derive from it and override the virtual operations so
// that the list lives in their control; every non-virtual operation is built on the virtual ones,
// which is why Assign, Move or LoadFromFile work unchanged on those lists.
// Indexes out of range are ignored: a read answers an empty text or 0, a change does nothing.
class TWideStringList {
public:
    TWideStringList() = default;
    virtual ~TWideStringList() = default;
    TWideStringList(const TWideStringList&) = delete;
    TWideStringList& operator=(const TWideStringList&) = delete;

    virtual void InsertItem(int index, const std::u16string& text);
    virtual std::u16string Get(int index) const;
    virtual int GetCount() const;
    virtual TListValue GetObject(int index) const;
    // Every text followed by CR LF.
    virtual std::u16string GetText() const;
    virtual void Put(int index, const std::u16string& text);
    virtual void PutObject(int index, TListValue value);
    // One item per line; CR LF, a lone CR and a lone LF each end a line, a NUL ends the text.
    virtual void SetText(const std::u16string& text);
    virtual void SetUpdateState(bool updating);
    virtual int Add(const std::u16string& text);
    virtual int AddObject(const std::u16string& text, TListValue value);
    virtual void AddStrings(const TWideStringList& other);
    virtual void Clear();
    virtual void Delete(int index);
    // First item equal to text ignoring case (WideCompareText), or -1.
    virtual int IndexOf(const std::u16string& text) const;
    virtual void Insert(int index, const std::u16string& text);
    virtual void Move(int from, int to);

    // Replaces all items by a copy of other's; a null list changes nothing.
    void Assign(const TWideStringList* other);
    void BeginUpdate();
    void EndUpdate();
    void InsertObject(int index, const std::u16string& text, TListValue value);
    // UTF-16 text with a byte-order mark (either order) or without one (then little-endian).
    // A file that cannot be opened reads as empty text.
    void LoadFromFile(const std::u16string& path);
    void LoadFromStream(std::istream& stream);

    int GetCapacity() const { return Capacity; }

    // The help, history and thanks files are some kilobytes; a larger file reads as empty.
    static constexpr std::size_t MaxTextFileSize = 64 * 1024 * 1024;

protected:
    struct TWideStringEntry {
        std::u16string Text;
        TListValue Value = 0;
    };

    bool ValidIndex(int index) const { return index >= 0 && index < Count; }

    int UpdateCount = 0;
    // Sized to Capacity; only the first Count entries are items.
    std::vector<TWideStringEntry> Entries;
    int Count = 0;
    int Capacity = 0;

private:
    void Grow();
    void LoadFromBytes(const std::string& bytes);
};

// A growable array of 32-bit integers (the label's line starts while it wraps words).
class TIntegerList {
public:
    void Add(std::int32_t value);
    // Growing the count past the capacity adds entries of value 0.
    void SetCount(int n);
    // 0 for an index out of range.
    std::int32_t Get(int index) const;
    int GetCount() const { return Count; }
    int GetCapacity() const { return Capacity; }

    // The help, history and thanks files are some kilobytes; a larger file reads as empty.
    static constexpr std::size_t MaxTextFileSize = 64 * 1024 * 1024;

private:
    std::vector<std::int32_t> Data;
    int Count = 0;
    int Capacity = 0;
};

// The capacity step both lists use: small lists grow by 4, medium ones by 16, large ones by a quarter.
int ListGrowthDelta(int capacity);

} // namespace kelvamor
