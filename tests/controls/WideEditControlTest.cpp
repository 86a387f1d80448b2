/*
 * Tests TWideEditControl inside a fixture window that holds the edit and a push button, so focus
 * can be moved in by keyboard and back out again. Each test drives the control through its own
 * setters and through simulated keys and mouse clicks, then checks the text, selection, modified
 * flag, clipboard and height that the control reports. The fixture records the text carried by
 * every OnChange notification, so a test can assert exactly which edits fired a change and in what
 * order. Auto-selection and hidden selection depend on how and whether the edit has focus, so most
 * tests call EnterByKeyboard before typing or selecting.
 */
#include "controls/WideEditControl.h"

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace kelvamor {
namespace {

// An edit beside a button in a shown, active window, so that focus can move between them.
class WideEditControlTest : public ::testing::Test {
protected:
    // The window is shown and made active before any focus call, and focus is then parked on the
    // button, so the edit starts unfocused and the first EnterByKeyboard is a real entry into it.
    void SetUp() override {
        auto* layout = new QVBoxLayout(&Window);
        Edit = new TWideEditControl(&Window);
        Other = new QPushButton("Other", &Window);
        layout->addWidget(Edit);
        layout->addWidget(Other);
        // The handler reads the sender's text when the notification fires, so Changes holds the
        // text as it was after each change.
        Edit->OnChange.Connect(Edit, [this](TWideEditControl* sender) { Changes.push_back(sender->Text()); });
        Window.resize(300, 120);
        Window.show();
        Window.activateWindow();
        QApplication::setActiveWindow(&Window);
        Other->setFocus(Qt::OtherFocusReason);
        // Lets the show, activation and focus events be delivered before the test body runs.
        QApplication::processEvents();
    }

    // Tab as the focus reason marks an entry by keyboard, the case in which auto-select applies; a
    // mouse click gives a different reason.
    void EnterByKeyboard() { Edit->setFocus(Qt::TabFocusReason); }
    void Leave() { Other->setFocus(Qt::TabFocusReason); }

    QWidget Window;
    TWideEditControl* Edit = nullptr;
    QPushButton* Other = nullptr;
    std::vector<QString> Changes;
};

// Each typed key fires once ("a", then "ab"), and a SetText with the text already present fires
// nothing. Typing sets the modified flag and SetText clears it.
TEST_F(WideEditControlTest, ChangeFiresForTypedAndSetTextOnlyWhenTheTextChanges) {
    EnterByKeyboard();
    QTest::keyClicks(Edit, "ab");
    Edit->SetText("xyz");
    Edit->SetText("xyz");
    EXPECT_EQ(Changes, (std::vector<QString>{"a", "ab", "xyz"}));
    QTest::keyClick(Edit, Qt::Key_Backspace);
    EXPECT_EQ(Changes.back(), "xy");
    EXPECT_TRUE(Edit->IsModified());
    Edit->SetText("set");
    EXPECT_FALSE(Edit->IsModified());
    // The caption is the text, through the library's text routines too.
    Edit->SetCaption("caption");
    EXPECT_EQ(Edit->Text(), "caption");
    EXPECT_EQ(GetWideControlText(Edit), "caption");
    SetWideControlText(Edit, "routine");
    EXPECT_EQ(Edit->Text(), "routine");
    Edit->SetModified(true);
    EXPECT_TRUE(Edit->IsModified());
}

// SetCharCase rewrites the text already there without firing OnChange and leaves the modified flag
// as it was; text typed or set afterwards is converted to the case in force.
TEST_F(WideEditControlTest, CharCaseConvertsWithoutReportingItsOwnChange) {
    Edit->SetText("Mixed Straße");
    Edit->SetModified(true);
    Changes.clear();
    Edit->SetCharCase(TEditCharCase::ecUpperCase);
    // Letter by letter: the length never changes (ß has no one-letter capital here).
    EXPECT_EQ(Edit->Text(), "MIXED STRAßE");
    EXPECT_TRUE(Changes.empty());
    EXPECT_TRUE(Edit->IsModified());

    EnterByKeyboard();
    QTest::keyClick(Edit, Qt::Key_End);
    QTest::keyClicks(Edit, "x");
    EXPECT_TRUE(Edit->Text().endsWith("X"));
    Edit->SetText("lower");
    EXPECT_EQ(Edit->Text(), "LOWER");
    Edit->SetCharCase(TEditCharCase::ecLowerCase);
    EXPECT_EQ(Edit->Text(), "lower");
    Edit->SetCharCase(TEditCharCase::ecNormal);
    Edit->SetText("Kept");
    EXPECT_EQ(Edit->Text(), "Kept");
}

// With a limit of 3, only "abc" of the six typed keys is taken; a limit of 0 lets typing continue,
// and a negative limit is stored as 0.
TEST_F(WideEditControlTest, MaxLengthLimitsTypingAndZeroMeansNoLimit) {
    Edit->SetMaxLength(3);
    EnterByKeyboard();
    QTest::keyClicks(Edit, "abcdef");
    EXPECT_EQ(Edit->Text(), "abc");
    Edit->SetMaxLength(0);
    QTest::keyClicks(Edit, "def");
    EXPECT_EQ(Edit->Text(), "abcdef");
    Edit->SetMaxLength(-5);
    EXPECT_EQ(Edit->MaxLength(), 0);
}

TEST_F(WideEditControlTest, KeyboardEntrySelectsAllButAMouseClickDoesNot) {
    Edit->SetText("some text");
    EnterByKeyboard();
    EXPECT_EQ(Edit->SelectedText(), "some text");

    Leave();
    // Drops the selection left by the keyboard entry, so the click case starts with nothing
    // selected.
    Edit->deselect();
    QTest::mouseClick(Edit, Qt::LeftButton, {}, QPoint(5, Edit->height() / 2));
    EXPECT_TRUE(Edit->hasFocus());
    EXPECT_EQ(Edit->SelectionLength(), 0);

    Leave();
    // With auto-select off, a keyboard entry leaves an empty selection and keeps the caret at
    // position 4, where SetSelectionStart put it.
    Edit->SetAutoSelect(false);
    Edit->SetSelectionStart(4);
    EnterByKeyboard();
    EXPECT_EQ(Edit->SelectionLength(), 0);
    EXPECT_EQ(Edit->SelectionStart(), 4);
}

TEST_F(WideEditControlTest, HiddenSelectionIsKeptWhileUnfocused) {
    Edit->SetAutoSelect(false);
    Edit->SetText("0123456789");
    EnterByKeyboard();
    Edit->SetSelectionStart(2);
    Edit->SetSelectionLength(3);
    Leave();
    // Not drawn, but still there for the program and back when the control is entered again.
    EXPECT_FALSE(Edit->hasSelectedText());
    EXPECT_EQ(Edit->SelectionStart(), 2);
    EXPECT_EQ(Edit->SelectionLength(), 3);
    EXPECT_EQ(Edit->SelectedText(), "234");
    EnterByKeyboard();
    EXPECT_EQ(Edit->SelectedText(), "234");

    Edit->SetHideSelection(false);
    Leave();
    EXPECT_TRUE(Edit->hasSelectedText());
    EXPECT_EQ(Edit->SelectedText(), "234");
}

TEST_F(WideEditControlTest, SelectionOperations) {
    // Taken out of the layout so that the 60-pixel width sticks and the text overflows, which
    // forces the edit to scroll.
    Window.layout()->removeWidget(Edit);
    Edit->resize(60, Edit->height());
    const QString text = "a rather long text that does not fit in sixty pixels";
    Edit->SetText(text);
    EnterByKeyboard();
    Edit->SetSelectionStart(0);
    EXPECT_EQ(Edit->SelectionLength(), 0);
    Edit->SetSelectionLength(static_cast<int>(text.size()));
    EXPECT_EQ(Edit->SelectedText(), text);
    // The caret went to the end and the end is in view (the line edit scrolls as it draws).
    EXPECT_EQ(Edit->cursorPosition(), text.size());
    Edit->repaint();
    EXPECT_TRUE(Edit->rect().contains(Edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center()));
    // A length beyond the end is cut down to the text's length.
    Edit->SetSelectionLength(1000);
    EXPECT_EQ(Edit->SelectionLength(), text.size());

    // A selection made backwards still reads from its lower end.
    Edit->setSelection(5, -3);
    // Qt's setSelection(5, -3) selects from 5 back to 2, so the start reads 2 and the length 3.
    EXPECT_EQ(Edit->SelectionStart(), 2);
    EXPECT_EQ(Edit->SelectionLength(), 3);

    Edit->SetSelectionStart(2);
    Edit->SetSelectionLength(6);
    // ClearSelection deletes the selected text: characters 2 to 7, "rather", leave "a  long".
    Edit->ClearSelection();
    EXPECT_TRUE(Edit->Text().startsWith("a  long"));
    Edit->ClearSelection(); // nothing selected: nothing deleted
    EXPECT_TRUE(Edit->Text().startsWith("a  long"));
    Edit->SelectAll();
    EXPECT_EQ(Edit->SelectionLength(), Edit->Text().size());
    Edit->Clear();
    EXPECT_EQ(Edit->Text(), "");
}

TEST_F(WideEditControlTest, SelectedTextIntoABufferNeverOverrunsOrSplitsACharacter) {
    Edit->SetText("abcdef");
    EnterByKeyboard();
    char buffer[8];
    std::memset(buffer, 'Z', sizeof buffer);
    // A size of 4 leaves room for three characters and the terminator; buffer[4] still holding 'Z'
    // shows nothing was written past the given size.
    EXPECT_EQ(Edit->GetSelTextBuf(buffer, 4), 3);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(buffer[4], 'Z');
    // A size of 1 holds only the terminator; a size of 0 or a null buffer copies nothing.
    EXPECT_EQ(Edit->GetSelTextBuf(buffer, 1), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(Edit->GetSelTextBuf(buffer, 0), 0);
    EXPECT_EQ(Edit->GetSelTextBuf(nullptr, 8), 0);

    // Without a language the system's code page is used; here that is UTF-8.
    Edit->SetText(QString::fromUtf8("\xC3\xA4\xC3\xB6"));
    Edit->SelectAll();
    // Each of the two characters takes two bytes in UTF-8; a size of 4 leaves room for three
    // bytes, so only the first whole character fits and the second is not split.
    const int copied = Edit->GetSelTextBuf(buffer, 4);
    EXPECT_EQ(copied, 2);
    EXPECT_EQ(std::strlen(buffer), 2u);
}

TEST_F(WideEditControlTest, ClipboardCommandsAndReadOnly) {
    Edit->SetText("copy me");
    EnterByKeyboard();
    Edit->CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), "copy me");

    // While read-only, cut, paste and deleting the selection all leave the text unchanged.
    Edit->SetReadOnly(true);
    Edit->SelectAll();
    Edit->CutToClipboard();
    Edit->PasteFromClipboard();
    Edit->ClearSelection();
    EXPECT_EQ(Edit->Text(), "copy me");

    Edit->SetReadOnly(false);
    Edit->SetSelectionStart(0);
    Edit->SetSelectionLength(5);
    Edit->CutToClipboard();
    EXPECT_EQ(Edit->Text(), "me");
    EXPECT_EQ(QApplication::clipboard()->text(), "copy ");
    Edit->SetSelectionStart(0);
    Edit->PasteFromClipboard();
    EXPECT_EQ(Edit->Text(), "copy me");
}

// With auto-size on and a border, the height tracks AutoHeight, which is at least the font's line
// height plus 8, and follows a font change; with no border or auto-size off, the maximum height is
// left unconstrained.
TEST_F(WideEditControlTest, HeightFollowsTheFontUnlessAutoSizeIsOffOrThereIsNoBorder) {
    EXPECT_EQ(Edit->height(), Edit->AutoHeight());
    EXPECT_GE(Edit->AutoHeight(), Edit->fontMetrics().height() + 8);
    QFont bigger = Edit->font();
    bigger.setPointSizeF(bigger.pointSizeF() * 1.8);
    Edit->setFont(bigger);
    EXPECT_EQ(Edit->height(), Edit->AutoHeight());
    EXPECT_GE(Edit->height(), QFontMetrics(bigger).height() + 8);

    Edit->SetBorderStyle(TBorderStyle::bsNone);
    EXPECT_EQ(Edit->maximumHeight(), QWIDGETSIZE_MAX);
    Edit->SetBorderStyle(TBorderStyle::bsSingle);
    Edit->SetAutoSize(false);
    EXPECT_EQ(Edit->maximumHeight(), QWIDGETSIZE_MAX);

    Edit->SetPasswordChar(true);
    EXPECT_EQ(Edit->echoMode(), QLineEdit::Password);
}

} // namespace
} // namespace kelvamor
