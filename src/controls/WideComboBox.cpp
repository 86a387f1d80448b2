/*
 * Wraps QComboBox in a control driven by its style. ApplyStyle turns the edit part on or off and
 * picks between Qt's own delegate and an owner-draw delegate that sends list painting and row
 * heights to DrawItem and MeasureItem. A choice from the list arrives as activated and goes
 * through ItemChosen, which sets the text and then runs Click and Change; typing in the line edit
 * fires only Change. Signals are blocked while code reorders or inserts items, so those steps
 * raise no events. paintEvent draws the closed field one of three ways, depending on the style.
 */
#include "controls/WideComboBox.h"

#include "support/WideStrings.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <vector>

namespace kelvamor {

namespace {

// Hands the painting and measuring of the list's items to the combo box's owner drawing.
class TOwnerDrawDelegate : public QStyledItemDelegate {
public:
    explicit TOwnerDrawDelegate(TWideComboBox& combo) : QStyledItemDelegate(&combo), Combo(combo) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Qt's view state is turned into owner-draw flags; for example, a selected, enabled row
        // without focus gives just odSelected.
        TOwnerDrawState state = 0;
        if (option.state & QStyle::State_Selected)
            state |= odSelected;
        if (option.state & QStyle::State_HasFocus)
            state |= odFocused;
        if (!(option.state & QStyle::State_Enabled))
            state |= odDisabled;
        // Save and restore keep pen, font or brush changes made by an OnDrawItem handler from
        // reaching the painting of other rows.
        painter->save();
        Combo.DrawItem(index.row(), *painter, option.rect, state);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        int height = Combo.ItemHeight();
        Combo.MeasureItem(index.row(), height);
        // Only the height comes from the owner drawing; the width stays whatever the view offers.
        return QSize(option.rect.width(), height);
    }

private:
    // The combo box is the delegate's QObject parent, so the delegate is destroyed along with the
    // box.
    TWideComboBox& Combo;
};

bool IsOwnerDrawn(TComboBoxStyle style) {
    return style == csOwnerDrawFixed || style == csOwnerDrawVariable;
}

bool HasEditPart(TComboBoxStyle style) {
    return style == csDropDown || style == csSimple;
}

} // namespace

TWideComboBox::TWideComboBox(QWidget* parent)
    : TWideWinControl<QComboBox>(parent), ItemsValue(std::make_unique<TWideComboBoxStrings>(*this)) {
    resize(145, 25);
    setFocusPolicy(Qt::StrongFocus);
    setMaxVisibleItems(8);
    setInsertPolicy(QComboBox::NoInsert);
    // Qt's default delegate is stored so that ApplyStyle can switch back to it, since
    // setItemDelegate does not delete the delegate it replaces.
    PlainDelegate = itemDelegate();
    OwnerDrawDelegate = new TOwnerDrawDelegate(*this);
    // activated fires only on a user's choice, not on setCurrentIndex, so changes made by code run
    // no Click or Change.
    connect(this, &QComboBox::activated, this, [this](int index) { ItemChosen(index); });
    ApplyStyle();
}

TWideComboBox::~TWideComboBox() = default;

void TWideComboBox::SetItems(const TWideStringList& items) {
    ItemsValue->Assign(&items);
}

void TWideComboBox::SetSelectedIndex(int value) {
    if (value != currentIndex())
        setCurrentIndex(value);
}

bool TWideComboBox::IsDroppedDown() const {
    return view() != nullptr && view()->isVisible();
}

void TWideComboBox::SetDroppedDown(bool value) {
    if (value)
        showPopup();
    else
        hidePopup();
    // Repaints the field so that its arrow state follows the popup.
    update();
}

int TWideComboBox::SelectionStart() const {
    const QLineEdit* edit = lineEdit();
    if (edit == nullptr)
        return 0;
    // With nothing selected, the cursor position stands in as the start; for example, a cursor at
    // 3 gives 3 and a length of 0.
    return edit->hasSelectedText() ? static_cast<int>(edit->selectionStart()) : edit->cursorPosition();
}

int TWideComboBox::SelectionLength() const {
    const QLineEdit* edit = lineEdit();
    return edit != nullptr && edit->hasSelectedText() ? static_cast<int>(edit->selectionLength()) : 0;
}

void TWideComboBox::SetSelectionLength(int value) {
    QLineEdit* edit = lineEdit();
    if (edit == nullptr)
        return;
    const int start = SelectionStart();
    // The length is clamped to the text after the start; for example, with "hello", start 2 and a
    // value of 10, the length becomes 3, and a negative value becomes 0.
    const int length = std::clamp(value, 0, static_cast<int>(edit->text().size()) - start);
    if (length == 0) {
        edit->deselect();
        // A length of 0 drops the selection but leaves the cursor at the start.
        edit->setCursorPosition(start);
    } else {
        edit->setSelection(start, length);
    }
}

QString TWideComboBox::SelectedText() const {
    if (!HasEditPart(StyleValue))
        return {};
    return Text().mid(SelectionStart(), SelectionLength());
}

void TWideComboBox::SetMaxLength(int value) {
    // A negative value counts as 0, which means no limit; the line edit then gets 32767.
    value = std::max(value, 0);
    if (value == MaxLengthValue)
        return;
    MaxLengthValue = value;
    if (QLineEdit* edit = lineEdit())
        edit->setMaxLength(MaxLengthValue == 0 ? 32767 : MaxLengthValue);
}

void TWideComboBox::SetSorted(bool value) {
    if (value == SortedValue)
        return;
    SortedValue = value;
    // Turning sorting off leaves the current order as it is, and fewer than two items need no
    // work.
    if (!SortedValue || count() < 2)
        return;
    // Sort the items in place (stable, ignoring case) and keep the chosen one chosen.
    struct TItem {
        QString Text;
        QVariant Value;
        bool Chosen;
    };
    std::vector<TItem> items;
    for (int i = 0; i < count(); ++i)
        items.push_back({itemText(i), itemData(i, Qt::UserRole), i == currentIndex()});
    std::stable_sort(items.begin(), items.end(), [](const TItem& a, const TItem& b) {
        return WideCompareText(a.Text.toStdU16String(), b.Text.toStdU16String()) < 0;
    });
    const QString text = Text();
    // Blocks the index and text signals while rows are rewritten one by one.
    const QSignalBlocker blocker(this);
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        setItemText(i, items[i].Text);
        setItemData(i, items[i].Value, Qt::UserRole);
        if (items[i].Chosen)
            setCurrentIndex(i);
    }
    if (HasEditPart(StyleValue))
        setEditText(text);
}

void TWideComboBox::SetStyle(TComboBoxStyle value) {
    if (value == StyleValue)
        return;
    StyleValue = value;
    ApplyStyle();
}

int TWideComboBox::ItemHeight() const {
    // Owner-drawn styles use the fixed height; the others use the view's first row, but never less
    // than the font's line height.
    if (IsOwnerDrawn(StyleValue))
        return ItemHeightValue;
    if (count() > 0 && view() != nullptr)
        return std::max(view()->sizeHintForRow(0), fontMetrics().height());
    return fontMetrics().height();
}

void TWideComboBox::SetItemHeight(int value) {
    // Values below 1 are ignored.
    if (value < 1)
        return;
    ItemHeightValue = value;
    if (IsOwnerDrawn(StyleValue) && view() != nullptr)
        view()->doItemsLayout();
    update();
}

QString TWideComboBox::WindowText() const {
    if (const QLineEdit* edit = lineEdit())
        return edit->text();
    return currentText();
}

void TWideComboBox::SetWindowText(const QString& text) {
    if (QLineEdit* edit = lineEdit()) {
        edit->setText(text);
        return;
    }
    // Without an edit part the text can only be one of the items.
    setCurrentIndex(text.isEmpty() ? -1 : findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

void TWideComboBox::showPopup() {
    // OnDropDown runs before Qt opens the list, so a handler can still fill or change the items.
    DropDown();
    QComboBox::showPopup();
}

void TWideComboBox::DrawItem(int index, QPainter& canvas, const QRect& rect, TOwnerDrawState state) {
    // A handler replaces the default drawing completely, including the background.
    if (OnDrawItem) {
        OnDrawItem(index, canvas, rect, state);
        return;
    }
    const bool selected = (state & odSelected) != 0;
    canvas.fillRect(rect, palette().color(selected ? QPalette::Highlight : QPalette::Base));
    canvas.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
    canvas.setFont(font());
    canvas.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, itemText(index));
}

void TWideComboBox::MeasureItem(int index, int& height) {
    height = ItemHeightValue;
    // csOwnerDrawFixed always uses ItemHeightValue; only csOwnerDrawVariable lets OnMeasureItem
    // change the value it starts from.
    if (StyleValue == csOwnerDrawVariable && OnMeasureItem)
        OnMeasureItem(index, height);
}

void TWideComboBox::InsertItemQuietly(int index, const QString& text) {
    // Qt chooses the first item of an empty combo box by itself; the list of this library does not.
    const bool wasEmpty = count() == 0;
    // Putting the choice back to -1 on an editable box would change the line edit, so the typed
    // text is saved first and restored.
    const QString editText = Text();
    // Neither Qt's own choice of the first item nor taking it back raises events.
    const QSignalBlocker blocker(this);
    insertItem(index, text);
    if (wasEmpty && currentIndex() != -1) {
        setCurrentIndex(-1);
        if (QLineEdit* edit = lineEdit())
            edit->setText(editText);
    }
}

void TWideComboBox::Change() {
    if (OnChange)
        OnChange();
}

void TWideComboBox::DropDown() {
    if (OnDropDown)
        OnDropDown();
}

void TWideComboBox::Click() {
    if (OnClick)
        OnClick();
}

void TWideComboBox::paintEvent(QPaintEvent* event) {
    // csDropDownList uses its own field painting.
    if (StyleValue == csDropDownList) {
        PaintListField();
        return;
    }
    if (!IsOwnerDrawn(StyleValue)) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Text and icon are cleared so that the style draws an empty field, and DrawItem then fills
    // the edit-field rectangle.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // With no chosen item, only the frame is drawn.
    if (currentIndex() < 0)
        return;
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // odComboBoxEdit tells DrawItem that it is drawing the closed field, not a list row.
    TOwnerDrawState state = odComboBoxEdit;
    if (hasFocus())
        state |= odSelected | odFocused;
    if (!isEnabled())
        state |= odDisabled;
    DrawItem(currentIndex(), painter, field, state);
}

void TWideComboBox::PaintListField() {
    // Framed and filled like the field of a box with an edit part (the palette's base colour)
    // instead of the style's button face, so that a list box and an edit box side by side wear
    // the same colour.
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Editable is set only for the frame; it is reset before the label, so the label draws as the
    // current text over the filled field.
    option.editable = true;
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // A disabled box takes its base and text colours from the disabled group.
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    painter.fillRect(field, palette().brush(group, QPalette::Base));
    option.editable = false;
    painter.setPen(palette().color(group, QPalette::Text));
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void TWideComboBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QComboBox::mouseDoubleClickEvent(event);
    // Qt's own handling runs first, then OnDblClick.
    if (OnDblClick)
        OnDblClick();
}

void TWideComboBox::ApplyStyle() {
    // The text is saved before setEditable, which creates or removes the line edit.
    const QString text = Text();
    const bool editable = HasEditPart(StyleValue);
    if (editable != isEditable()) {
        // Switching the edit part on or off raises no signals.
        const QSignalBlocker blocker(this);
        setEditable(editable);
    }
    if (QLineEdit* edit = lineEdit()) {
        // Typing completes nothing by itself, and only typing is a change.
        setCompleter(nullptr);
        edit->setMaxLength(MaxLengthValue == 0 ? 32767 : MaxLengthValue);
        // The guard stops a second connection when ApplyStyle runs again; a new line edit gets its
        // own connection. textEdited fires on typing, not on setText.
        if (edit != ConnectedEdit) {
            connect(edit, &QLineEdit::textEdited, this, [this] { Change(); });
            ConnectedEdit = edit;
        }
        if (edit->text() != text)
            edit->setText(text);
    }
    // The delegate follows the style each time ApplyStyle runs.
    setItemDelegate(IsOwnerDrawn(StyleValue) ? OwnerDrawDelegate : PlainDelegate);
    update();
}

void TWideComboBox::ItemChosen(int index) {
    // A negative index leaves the text as it is.
    if (index >= 0)
        SetWideControlText(this, itemText(index));
    // Click runs before Change on every choice from the list.
    Click();
    Change();
}

} // namespace kelvamor
