#pragma once

#include "controls/ControlEvent.h"
#include "controls/WideComboBoxStrings.h"
#include "controls/WideControl.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

#include <functional>
#include <memory>

class QAbstractItemDelegate;

namespace kelvamor {

// csSimple is shown as an editable drop-down (Qt has no always-open list).
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// The state of an owner-drawn item.
using TOwnerDrawState = unsigned;
inline constexpr TOwnerDrawState odSelected = 0x1;
inline constexpr TOwnerDrawState odGrayed = 0x2;
inline constexpr TOwnerDrawState odDisabled = 0x4;
inline constexpr TOwnerDrawState odFocused = 0x10;
inline constexpr TOwnerDrawState odComboBoxEdit = 0x1000;

// The library's combo box with UTF-16 items (Items, a TWideStringList) and text. Choosing an item
// (mouse, Enter in the list, arrow keys) sets Text to it, then runs OnClick and OnChange; typing
// runs OnChange; nothing done from code runs them. Enter and Escape in the open list close it and
// go no further (no default or cancel button sees them).
class TWideComboBox : public TWideWinControl<QComboBox> {
    Q_OBJECT
public:
    explicit TWideComboBox(QWidget* parent = nullptr);
    ~TWideComboBox() override;

    TWideComboBoxStrings& Items() { return *ItemsValue; }
    const TWideComboBoxStrings& Items() const { return *ItemsValue; }
    // Copies the given list's items and their values.
    void SetItems(const TWideStringList& items);

    // The live text: the edit text, or the chosen item's text without an edit part.
    QString Text() const { return WindowText(); }
    void SetText(const QString& value) { SetWideControlText(this, value); }
    // -1 when no item is chosen. Setting the current value does nothing.
    int SelectedIndex() const { return currentIndex(); }
    void SetSelectedIndex(int value);
    bool IsDroppedDown() const;
    void SetDroppedDown(bool value);
    // The edit part's selection; without an edit part 0 and 0.
    int SelectionStart() const;
    int SelectionLength() const;
    // Keeps the start, selects `value` characters from it.
    void SetSelectionLength(int value);
    QString SelectedText() const;
    // 0 means no limit; negative values become 0.
    int MaxLength() const { return MaxLengthValue; }
    void SetMaxLength(int value);
    bool Sorted() const { return SortedValue; }
    void SetSorted(bool value);
    TComboBoxStyle Style() const { return StyleValue; }
    virtual void SetStyle(TComboBoxStyle value);
    // The owner-drawn styles' stored height; otherwise the height the list gives its items.
    int ItemHeight() const;
    // Values below 1 are ignored.
    void SetItemHeight(int value);
    int DropDownCount() const { return maxVisibleItems(); }
    void SetDropDownCount(int value) { setMaxVisibleItems(value); }

    QString WindowText() const override;
    void SetWindowText(const QString& text) override;

    void showPopup() override;

    TControlEvent<void()> OnChange;
    TControlEvent<void()> OnClick;
    TControlEvent<void()> OnDblClick;
    TControlEvent<void()> OnDropDown;
    TControlEvent<void(int index, QPainter& canvas, const QRect& rect, TOwnerDrawState state)> OnDrawItem;
    TControlEvent<void(int index, int& height)> OnMeasureItem;

    // Owner drawing: OnDrawItem, or the item's text 2 pixels from the left on the state's colours.
    virtual void DrawItem(int index, QPainter& canvas, const QRect& rect, TOwnerDrawState state);
    // ItemHeight; with csOwnerDrawVariable OnMeasureItem may change it.
    virtual void MeasureItem(int index, int& height);
    // Inserts an item without changing the edit text or the selection.
    void InsertItemQuietly(int index, const QString& text);

protected:
    virtual void Change();
    virtual void DropDown();
    virtual void Click();
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void ApplyStyle();
    // The drop-down list's face: its field in the base colour, as a box with an edit part.
    void PaintListField();
    void ItemChosen(int index);

    std::unique_ptr<TWideComboBoxStrings> ItemsValue;
    QAbstractItemDelegate* PlainDelegate = nullptr;
    QAbstractItemDelegate* OwnerDrawDelegate = nullptr;
    // The edit part whose typing is connected to Change (a new one comes with a style change).
    QPointer<QLineEdit> ConnectedEdit;
    bool SortedValue = false;
    TComboBoxStyle StyleValue = csDropDown;
    int ItemHeightValue = 16;
    int MaxLengthValue = 0;
};

} // namespace kelvamor
