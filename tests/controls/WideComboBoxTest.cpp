/*
 * Tests the wide combo box's defaults, its strings wrapper, and which actions raise its click,
 * change and drop-down events. ComboWindow fills a combo with four items and places it above a
 * default OK button and a cancel button. It logs every combo event with the text current at that
 * moment, and every button click, so the tests can compare exact event sequences. Changes made
 * from code are expected to raise no events, while mouse choices, arrow keys and typing do.
 */
#include "controls/WideComboBox.h"
#include "WidgetTestSupport.h"
#include "controls/WideButton.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvamor {
namespace {

// A window with a combo box of four items between a default and a cancel button; every event
// of the combo box and every button click is recorded, events with the Text they saw.
class ComboWindow : public QWidget {
public:
    explicit ComboWindow(TComboBoxStyle style = csDropDown) {
        auto* layout = new QVBoxLayout(this);
        Combo = new TWideComboBox(this);
        // The style is set before the items are added.
        Combo->SetStyle(style);
        for (const char16_t* item : {u"Word (*.doc)", u"Excel (*.xls)", u"Ελληνικά (*.ppt)", u"日本語 (*.msg)"})
            Combo->Items().Add(item);
        // Each entry records Text as it stands when the event fires, which shows whether the text
        // was updated before the event.
        Combo->OnClick.Connect(Combo, [this] { Events.push_back("click:" + Combo->Text().toStdString()); });
        Combo->OnChange.Connect(Combo, [this] { Events.push_back("change:" + Combo->Text().toStdString()); });
        Combo->OnDropDown.Connect(Combo, [this] { Events.push_back("dropdown"); });
        Ok = new TWideButton(this);
        Ok->SetCaption(QStringLiteral("OK"));
        Ok->SetDefault(true);
        Ok->OnClick.Connect(Ok, [this] { Events.push_back("ok"); });
        Cancel = new TWideButton(this);
        Cancel->SetCaption(QStringLiteral("Cancel"));
        Cancel->SetCancel(true);
        Cancel->OnClick.Connect(Cancel, [this] { Events.push_back("cancel"); });
        layout->addWidget(Combo);
        layout->addWidget(Ok);
        layout->addWidget(Cancel);
    }

    TWideComboBox* Combo;
    TWideButton* Ok;
    TWideButton* Cancel;
    std::vector<std::string> Events;
};

TEST(WideComboBox, StartsWithItsDefaults) {
    TWideComboBox combo;
    EXPECT_EQ(combo.size(), QSize(145, 25));
    EXPECT_EQ(combo.Style(), csDropDown);
    EXPECT_TRUE(combo.isEditable());
    EXPECT_EQ(combo.DropDownCount(), 8);
    EXPECT_EQ(combo.MaxLength(), 0);
    EXPECT_EQ(combo.SelectedIndex(), -1);
    EXPECT_EQ(combo.focusPolicy(), Qt::StrongFocus);
}

TEST(WideComboBox, FillingTheListChangesNeitherTextNorSelection) {
    ComboWindow window;
    // A freshly filled list has no selection and an empty text.
    EXPECT_EQ(window.Combo->SelectedIndex(), -1);
    EXPECT_EQ(window.Combo->Text(), QString());
    window.Combo->SetText(QString::fromUtf16(u"/home/пользователь"));
    window.Combo->Items().Add(u"/media");
    EXPECT_EQ(window.Combo->Text(), QString::fromUtf16(u"/home/пользователь"));
    // Clearing the items keeps the edit text too.
    window.Combo->Items().Clear();
    EXPECT_EQ(window.Combo->Items().GetCount(), 0);
    EXPECT_EQ(window.Combo->Text(), QString::fromUtf16(u"/home/пользователь"));
    EXPECT_TRUE(window.Events.empty());
}

TEST(WideComboBox, SettingTheCurrentSelectionSendsNothingAndCodeFiresNoEvents) {
    ComboWindow window;
    // The spy watches Qt's own signal to show that a selection made from code still moves Qt's
    // index once, while the wrapper's events stay silent.
    QSignalSpy changes(window.Combo, &QComboBox::currentIndexChanged);
    window.Combo->SetSelectedIndex(2);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(window.Combo->Text(), QString::fromUtf16(u"Ελληνικά (*.ppt)"));
    // Choosing the index already selected emits nothing.
    window.Combo->SetSelectedIndex(2);
    EXPECT_EQ(changes.count(), 1);
    window.Combo->SetText(QStringLiteral("typed by code"));
    EXPECT_TRUE(window.Events.empty());

    // The caret at the start, nothing highlighted, as the main window leaves a filled combo.
    window.Combo->SetSelectedIndex(1);
    window.Combo->lineEdit()->setSelection(0, 5);
    EXPECT_EQ(window.Combo->SelectedText(), QStringLiteral("Excel"));
    // A zero selection length removes the highlight and leaves the caret at the start.
    window.Combo->SetSelectionLength(0);
    EXPECT_EQ(window.Combo->SelectionStart(), 0);
    EXPECT_EQ(window.Combo->SelectionLength(), 0);
    EXPECT_EQ(window.Combo->SelectedText(), QString());
}

TEST(WideComboBox, ChoosingAnItemWithTheMouseSetsTextBeforeClickAndChange) {
    ComboWindow window;
    ASSERT_TRUE(test::ShowActive(window));
    window.Combo->SetDroppedDown(true);
    ASSERT_TRUE(window.Combo->IsDroppedDown());
    QAbstractItemView* view = window.Combo->view();
    const QRect item = view->visualRect(view->model()->index(3, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_FALSE(window.Combo->IsDroppedDown());
    EXPECT_EQ(window.Combo->SelectedIndex(), 3);
    // The drop-down event comes first, and both click and change already see the newly chosen
    // text.
    EXPECT_EQ(window.Events, (std::vector<std::string>{"dropdown", "click:日本語 (*.msg)", "change:日本語 (*.msg)"}));
}

// In the drop-down-list style, Enter and Escape inside the open list only close it or choose an
// item; they must not reach the OK or Cancel button.
TEST(WideComboBox, EnterAndEscapeInTheOpenListCloseItAndGoNoFurther) {
    ComboWindow window(csDropDownList);
    ASSERT_TRUE(test::ShowActive(window));
    window.Combo->setFocus();
    window.Combo->SetSelectedIndex(0);

    window.Combo->SetDroppedDown(true);
    QTest::keyClick(window.Combo->view(), Qt::Key_Escape);
    EXPECT_FALSE(window.Combo->IsDroppedDown());
    // Escape closes the list and keeps index 0, raising no event besides the drop-down.
    EXPECT_EQ(window.Combo->SelectedIndex(), 0);

    window.Combo->SetDroppedDown(true);
    QTest::keyClick(window.Combo->view(), Qt::Key_Down);
    QTest::keyClick(window.Combo->view(), Qt::Key_Return);
    EXPECT_FALSE(window.Combo->IsDroppedDown());
    EXPECT_EQ(window.Combo->SelectedIndex(), 1);
    EXPECT_EQ(window.Events,
              (std::vector<std::string>{"dropdown", "dropdown", "click:Excel (*.xls)", "change:Excel (*.xls)"}));

    // With the list closed, Enter and Escape belong to the window's buttons again.
    QTest::keyClick(window.Combo, Qt::Key_Return);
    QTest::keyClick(window.Combo, Qt::Key_Escape);
    EXPECT_EQ(window.Events.back(), "cancel");
    // With the list closed, Return presses OK and Escape presses Cancel.
    EXPECT_EQ(window.Events[window.Events.size() - 2], "ok");
}

TEST(WideComboBox, ArrowKeysAndTypingAreUserChanges) {
    ComboWindow window;
    ASSERT_TRUE(test::ShowActive(window));
    window.Combo->setFocus();
    // Down with no selection chooses item 0 and raises both click and change.
    QTest::keyClick(window.Combo, Qt::Key_Down);
    EXPECT_EQ(window.Combo->SelectedIndex(), 0);
    QTest::keyClicks(window.Combo->lineEdit(), QStringLiteral("x"));
    EXPECT_EQ(window.Events,
              (std::vector<std::string>{"click:Word (*.doc)", "change:Word (*.doc)", "change:Word (*.doc)x"}));
    EXPECT_EQ(window.Combo->Items().GetCount(), 4); // Enter would not add the typed text either
    QTest::keyClick(window.Combo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(window.Combo->Items().GetCount(), 4);
}

TEST(WideComboBox, LimitsAndHeights) {
    TWideComboBox combo;
    // A negative limit is clamped to 0.
    combo.SetMaxLength(-5);
    EXPECT_EQ(combo.MaxLength(), 0);
    combo.SetMaxLength(4);
    // Only the first four typed characters are accepted.
    QTest::keyClicks(combo.lineEdit(), QStringLiteral("abcdef"));
    EXPECT_EQ(combo.Text(), QStringLiteral("abcd"));

    combo.SetItemHeight(40);
    combo.SetItemHeight(0);            // ignored
    EXPECT_NE(combo.ItemHeight(), 40); // not owner-drawn: the list's own height
    combo.SetStyle(csOwnerDrawFixed);
    // Owner-drawn fixed style uses the stored height of 40, so the later 0 was ignored rather than
    // stored.
    EXPECT_EQ(combo.ItemHeight(), 40);
    // Owner-drawn fixed style makes the combo non-editable, leaving no text until an item is
    // chosen.
    EXPECT_FALSE(combo.isEditable());
    EXPECT_EQ(combo.Text(), QString()); // no item chosen
}

TEST(WideComboBox, OwnerDrawnItemsAreDrawnAndMeasuredByTheHandlers) {
    ComboWindow window(csOwnerDrawVariable);
    std::vector<int> drawn;
    window.Combo->OnDrawItem.Connect(
        window.Combo, [&drawn](int index, QPainter&, const QRect&, TOwnerDrawState) { drawn.push_back(index); });
    window.Combo->OnMeasureItem.Connect(window.Combo, [](int index, int& height) { height = 20 + index; });
    window.Combo->SetSelectedIndex(1);
    ASSERT_TRUE(test::ShowActive(window));
    window.Combo->grab();
    // Painting the closed face calls the draw handler for the chosen item, index 1.
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), 1), drawn.end()); // the face shows the chosen item
    window.Combo->SetDroppedDown(true);
    // The measure handler gives 20 + index, so row 3 is 23 high.
    EXPECT_EQ(window.Combo->view()->sizeHintForRow(3), 23);
    window.Combo->SetDroppedDown(false);
}

TEST(WideComboBoxStrings, ListOperationsActOnTheControl) {
    TWideComboBox combo;
    TWideStringList source;
    source.AddObject(u"Beta", 2);
    source.AddObject(u"alpha", 1);
    // SetItems copies both the text and the object of each entry, in source order.
    combo.SetItems(source);
    TWideComboBoxStrings& items = combo.Items();
    EXPECT_EQ(items.GetCount(), 2);
    EXPECT_EQ(items.GetObject(0), 2);
    // IndexOf ignores case, so "ALPHA" finds "alpha" at index 1; an absent string gives -1.
    EXPECT_EQ(items.IndexOf(u"ALPHA"), 1);
    EXPECT_EQ(items.IndexOf(u"gamma"), -1);
    // Put replaces only the text; the object 2 stays with the entry.
    items.Put(0, u"Бета");
    EXPECT_EQ(combo.itemText(0), QString::fromUtf16(u"Бета"));
    EXPECT_EQ(items.GetObject(0), 2);
    // Move carries the object along with the text.
    items.Move(1, 0);
    EXPECT_EQ(items.Get(0), u"alpha");
    EXPECT_EQ(items.GetObject(0), 1);
    // An index out of range is ignored by Delete, and by Get, which returns an empty string.
    items.Delete(5);
    items.Delete(0);
    EXPECT_EQ(items.GetCount(), 1);
    EXPECT_EQ(items.Get(7), u"");

    combo.SetSorted(true);
    // With sorting on, each Add goes to its sorted place among the remaining entry and the new
    // ones.
    items.Add(u"zeta");
    items.Add(u"Alpha");
    // In code-point order after case folding, as the string list compares.
    EXPECT_EQ(items.GetText(), u"Alpha\r\nzeta\r\nБета\r\n");
}

} // namespace
} // namespace kelvamor
