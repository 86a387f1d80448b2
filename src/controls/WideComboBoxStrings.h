#pragma once

#include "support/WideStringList.h"

namespace kelvamor {

class TWideComboBox;

// The item list of a TWideComboBox: keeps no strings of its own, every operation acts on the
// combo box's items, so the list's other operations (Assign, AddStrings, Move, LoadFromFile ...)
// fill the control directly. Adding to a sorted combo puts the item in its place (ignoring case);
// adding or clearing never changes the edit text or the selection on its own.
class TWideComboBoxStrings : public TWideStringList {
public:
    explicit TWideComboBoxStrings(TWideComboBox& combo) : Combo(combo) {}

    void InsertItem(int index, const std::u16string& text) override;
    std::u16string Get(int index) const override;
    int GetCount() const override;
    TListValue GetObject(int index) const override;
    void Put(int index, const std::u16string& text) override;
    void PutObject(int index, TListValue value) override;
    // While updating the combo box does not repaint; it repaints once at the end.
    void SetUpdateState(bool updating) override;
    int Add(const std::u16string& text) override;
    // Keeps the edit text.
    void Clear() override;
    void Delete(int index) override;
    // The first item equal to text ignoring case, or -1.
    int IndexOf(const std::u16string& text) const override;
    void Insert(int index, const std::u16string& text) override;

private:
    TWideComboBox& Combo;
};

} // namespace kelvamor
