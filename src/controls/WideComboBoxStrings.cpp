/*
 * Maps the string-list operations onto the combo box's own items: item text through itemText and
 * setItemText, and each item's value as a qlonglong under Qt::UserRole. New items go in through
 * InsertItemQuietly, so the edit text and selection stay as they are. Out-of-range indices are
 * ignored, or read as an empty string or 0.
 */
#include "controls/WideComboBoxStrings.h"

#include "controls/WideComboBox.h"
#include "support/WideStrings.h"

namespace kelvamor {

namespace {

QString ToQString(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

} // namespace

void TWideComboBoxStrings::InsertItem(int index, const std::u16string& text) {
    const int count = Combo.count();
    // -1 means append; any other index outside 0..count is ignored.
    if (index == -1)
        index = count;
    if (index < 0 || index > count)
        return;
    Combo.InsertItemQuietly(index, ToQString(text));
}

std::u16string TWideComboBoxStrings::Get(int index) const {
    if (index < 0 || index >= Combo.count())
        return {};
    return Combo.itemText(index).toStdU16String();
}

int TWideComboBoxStrings::GetCount() const {
    return Combo.count();
}

TListValue TWideComboBoxStrings::GetObject(int index) const {
    if (index < 0 || index >= Combo.count())
        return 0;
    return static_cast<TListValue>(Combo.itemData(index, Qt::UserRole).toLongLong());
}

void TWideComboBoxStrings::Put(int index, const std::u16string& text) {
    if (index >= 0 && index < Combo.count())
        Combo.setItemText(index, ToQString(text));
}

void TWideComboBoxStrings::PutObject(int index, TListValue value) {
    if (index >= 0 && index < Combo.count())
        Combo.setItemData(index, QVariant::fromValue<qlonglong>(value), Qt::UserRole);
}

void TWideComboBoxStrings::SetUpdateState(bool updating) {
    Combo.setUpdatesEnabled(!updating);
    if (!updating)
        Combo.update();
}

int TWideComboBoxStrings::Add(const std::u16string& text) {
    int index = Combo.count();
    if (Combo.Sorted()) {
        // In a sorted combo the new item goes before the first item that WideCompareText finds
        // greater, so equal items keep the order they were added in. For example, adding "b" to a,
        // B, c gives index 2.
        for (int i = 0; i < Combo.count(); ++i)
            if (WideCompareText(Combo.itemText(i).toStdU16String(), text) > 0) {
                index = i;
                break;
            }
    }
    Combo.InsertItemQuietly(index, ToQString(text));
    return index;
}

void TWideComboBoxStrings::Clear() {
    // The text is read before clear() and put back afterwards, so clearing leaves it as it was.
    const QString text = GetWideControlText(&Combo);
    Combo.clear();
    SetWideControlText(&Combo, text);
    Combo.update();
}

void TWideComboBoxStrings::Delete(int index) {
    if (index >= 0 && index < Combo.count())
        Combo.removeItem(index);
}

int TWideComboBoxStrings::IndexOf(const std::u16string& text) const {
    return Combo.findText(ToQString(text), Qt::MatchFixedString);
}

void TWideComboBoxStrings::Insert(int index, const std::u16string& text) {
    InsertItem(index, text);
}

} // namespace kelvamor
