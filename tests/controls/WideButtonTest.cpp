/*
 * Tests the wide button and wide check box with real key and mouse events in shown, active
 * windows. ButtonWindow lays out an edit and three buttons, marks one as default and one as
 * cancel, and records each click by its caption. The parameterised key cases compare that click
 * list with what Enter, Escape, Space and Alt accelerators should press, depending on where the
 * focus sits. The check box tests cover state cycling by mouse, state changes made from code, the
 * bold font of the checked state, accelerators, accessible names and alignment.
 */
#include "controls/WideButton.h"
#include "WidgetTestSupport.h"
#include "controls/WideCanvas.h"
#include "controls/WideCheckBox.h"

#include <QAccessible>
#include <QLineEdit>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvamor {
namespace {

// A window with an edit and three buttons: Start (Default), Stop, Cancel (Cancel). Each click
// is recorded by name.
class ButtonWindow : public QWidget {
public:
    // The edit is created first but inserted at index 0 only after AddButton has appended the
    // buttons, so it sits above them in the layout.
    ButtonWindow() {
        auto* layout = new QVBoxLayout(this);
        Edit = new QLineEdit(this);
        Start = AddButton(QStringLiteral("&Start"));
        Stop = AddButton(QStringLiteral("S&top"));
        CancelButton = AddButton(QStringLiteral("Cancel"));
        layout->insertWidget(0, Edit);
        Start->SetDefault(true);
        CancelButton->SetCancel(true);
    }

    // The caption is captured by value, so the recorded names keep the & marker, as in "S&top".
    // layout() must already exist when this is called, which the constructor ensures.
    TWideButton* AddButton(const QString& caption) {
        auto* button = new TWideButton(this);
        button->SetCaption(caption);
        button->OnClick.Connect(button, [this, caption] { Clicks.push_back(caption.toStdString()); });
        layout()->addWidget(button);
        return button;
    }

    QLineEdit* Edit;
    TWideButton* Start;
    TWideButton* Stop;
    TWideButton* CancelButton;
    std::vector<std::string> Clicks;
};

struct KeyCase {
    const char* Name;
    // "edit" and "stop" select those widgets, and any other value focuses Start.
    const char* FocusOn;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    // The captions expected to be clicked, in order; an empty list means no click.
    std::vector<std::string> Clicks;
};

class ButtonKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ButtonKeyTest, EnterEscapeAndAccelerators) {
    const KeyCase& c = GetParam();
    ButtonWindow window;
    ASSERT_TRUE(test::ShowActive(window));
    QWidget* focus = std::string(c.FocusOn) == "edit"   ? static_cast<QWidget*>(window.Edit)
                     : std::string(c.FocusOn) == "stop" ? window.Stop
                                                        : window.Start;
    focus->setFocus();
    QTest::keyClick(focus, c.Key, c.Modifiers);
    EXPECT_EQ(window.Clicks, c.Clicks) << c.Name;
}

// Alt+T presses Stop through the & before t, and Alt+Shift+S still presses Start, so Shift does
// not block an accelerator. Shift+Enter and Ctrl+Escape press nothing, even when the default
// button itself has the focus.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonKeyTest,
    ::testing::Values(
        KeyCase{"Enter in an edit clicks the default button", "edit", Qt::Key_Return, Qt::NoModifier, {"&Start"}},
        KeyCase{"keypad Enter too", "edit", Qt::Key_Enter, Qt::KeypadModifier, {"&Start"}},
        KeyCase{"Enter on a button clicks that button", "stop", Qt::Key_Return, Qt::NoModifier, {"S&top"}},
        KeyCase{"Escape clicks the cancel button", "edit", Qt::Key_Escape, Qt::NoModifier, {"Cancel"}},
        KeyCase{"Shift+Enter clicks nothing", "edit", Qt::Key_Return, Qt::ShiftModifier, {}},
        KeyCase{"Shift+Enter on the default button neither", "start", Qt::Key_Return, Qt::ShiftModifier, {}},
        KeyCase{"Ctrl+Escape clicks nothing", "edit", Qt::Key_Escape, Qt::ControlModifier, {}},
        KeyCase{"Alt+accelerator clicks", "edit", Qt::Key_T, Qt::AltModifier, {"S&top"}},
        KeyCase{"Alt+accelerator, other case", "stop", Qt::Key_S, Qt::AltModifier | Qt::ShiftModifier, {"&Start"}},
        KeyCase{"Alt+other key", "edit", Qt::Key_X, Qt::AltModifier, {}},
        KeyCase{"Space on a focused button", "stop", Qt::Key_Space, Qt::NoModifier, {"S&top"}}));

// A focused button takes the default look away from the default button, and the default button
// gets it back once the focus moves to a widget that is not a button.
TEST(WideButton, TheFocusedButtonIsDrawnAsTheDefault) {
    ButtonWindow window;
    ASSERT_TRUE(test::ShowActive(window));
    window.Edit->setFocus();
    EXPECT_TRUE(window.Start->isDefault());
    EXPECT_TRUE(window.Start->Active());
    window.Stop->setFocus();
    EXPECT_TRUE(window.Stop->isDefault());
    EXPECT_FALSE(window.Start->isDefault());
    EXPECT_FALSE(window.Start->Active());
    window.Edit->setFocus();
    EXPECT_TRUE(window.Start->isDefault());
    EXPECT_FALSE(window.Stop->isDefault());
}

// A disabled default button is pressed neither by Enter nor by its accelerator.
TEST(WideButton, ADisabledDefaultButtonIsNotClicked) {
    ButtonWindow window;
    ASSERT_TRUE(test::ShowActive(window));
    window.Start->setEnabled(false);
    window.Edit->setFocus();
    QTest::keyClick(window.Edit, Qt::Key_Return);
    QTest::keyClick(window.Edit, Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(window.Clicks.empty());
}

TEST(WideButton, AMouseClickRunsOnClickOnceAndTheNameIsTheCaption) {
    ButtonWindow window;
    ASSERT_TRUE(test::ShowActive(window));
    QTest::mouseClick(window.Stop, Qt::LeftButton);
    EXPECT_EQ(window.Clicks, std::vector<std::string>{"S&top"});
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(window.Stop);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    // The accessible name is the caption with the & marker removed.
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Stop"));
}

TEST(WideButton, PreferredWidthFitsTheCaption) {
    TWideButton button;
    // The default size of a new button is 75 by 25.
    EXPECT_EQ(button.size(), QSize(75, 25));
    button.SetCaption(QStringLiteral("OK"));
    // A short caption keeps the minimum width passed in.
    EXPECT_EQ(button.PreferredWidth(75), 75);
    button.SetCaption(QString::fromUtf16(u"Создать новую папку"));
    TMeasureCanvas measure(button.font());
    // A long caption needs its text width, measured in the button's own font, plus 20.
    EXPECT_EQ(button.PreferredWidth(75),
              WideCanvasTextWidth(measure.Canvas(), QString::fromUtf16(u"Создать новую папку")) + 20);
}

// Mouse clicks on a check box, from unchecked.
struct ToggleCase {
    // The state expected after each click, one entry per click.
    bool AllowGrayed;
    std::vector<TCheckBoxState> States;
};

class CheckBoxToggleTest : public ::testing::TestWithParam<ToggleCase> {};

TEST_P(CheckBoxToggleTest, ClicksCycleTheStates) {
    const ToggleCase& c = GetParam();
    QWidget window;
    auto* box = new TWideCheckBox(&window);
    box->SetCaption(QString::fromUtf16(u"Включая &подпапки"));
    box->resize(200, 20);
    box->SetAllowGrayed(c.AllowGrayed);
    int clicks = 0;
    box->OnClick.Connect(box, [&clicks] { ++clicks; });
    ASSERT_TRUE(test::ShowActive(window));
    QStyleOptionButton option;
    option.initFrom(box);
    // Clicking the centre of the style's click rectangle hits the box itself, wherever the caption
    // lies.
    const QPoint point = box->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, box).center();
    for (std::size_t i = 0; i < c.States.size(); ++i) {
        QTest::mouseClick(box, Qt::LeftButton, {}, point);
        EXPECT_EQ(box->State(), c.States[i]) << "click " << i + 1;
        // The font is bold exactly when the box is checked.
        EXPECT_EQ(box->font().bold(), c.States[i] == cbChecked) << "click " << i + 1;
        // Every click by mouse raises exactly one OnClick.
        EXPECT_EQ(clicks, static_cast<int>(i + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckBoxToggleTest,
                         ::testing::Values(ToggleCase{false, {cbChecked, cbUnchecked, cbChecked}},
                                           ToggleCase{true, {cbGrayed, cbChecked, cbUnchecked, cbGrayed}}));

// Setting the state from code raises OnClick as a user click would, but setting the state it
// already has does not.
TEST(WideCheckBox, CheckingFromCodeClicksAndAnEqualStateDoesNot) {
    QWidget parent;
    QFont parentFont(QStringLiteral("DejaVu Serif"));
    parentFont.setPixelSize(17);
    parent.setFont(parentFont);
    TWideCheckBox box(&parent);
    EXPECT_EQ(box.size(), QSize(97, 17));
    int clicks = 0;
    box.OnClick.Connect(&box, [&clicks] { ++clicks; });
    box.SetChecked(true);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(box.Checked());
    EXPECT_EQ(box.checkState(), Qt::Checked);
    EXPECT_TRUE(box.font().bold());
    // The checked font is the parent's font made bold, so its pixel size follows the parent.
    EXPECT_EQ(box.font().pixelSize(), 17); // the parent's font, made bold

    parentFont.setPixelSize(21);
    parent.setFont(parentFont);
    // The state is unchanged, so no click is raised, but the bold font is rebuilt from the
    // parent's new size of 21.
    box.SetState(cbChecked);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(box.font().bold());
    EXPECT_EQ(box.font().pixelSize(), 21);

    box.SetState(cbGrayed);
    EXPECT_EQ(box.checkState(), Qt::PartiallyChecked);
    // The grayed state is not bold, and changing to it raises a second click.
    EXPECT_FALSE(box.font().bold());
    EXPECT_EQ(clicks, 2);
}

TEST(WideCheckBox, AltAcceleratorFocusesAndToggles) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    auto* box = new TWideCheckBox(&window);
    layout->addWidget(edit);
    layout->addWidget(box);
    box->SetCaption(QString::fromUtf16(u"Включая &подпапки"));
    ASSERT_TRUE(test::ShowActive(window));
    edit->setFocus();
    // A press carrying the letter that follows & in the caption, with Alt held, is sent to the
    // edit. It must move the focus to the box and check it, without being typed into the edit.
    QTest::sendKeyEvent(QTest::Press, edit, static_cast<Qt::Key>(0x041F), QString::fromUtf16(u"п"), Qt::AltModifier);
    EXPECT_TRUE(box->hasFocus());
    EXPECT_TRUE(box->Checked());
    EXPECT_TRUE(edit->text().isEmpty());
    // Space on the focused box toggles it back.
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_FALSE(box->Checked());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf16(u"Включая подпапки"));
}

TEST(WideCheckBox, LeftAlignmentPutsTheCaptionLeftOfTheBox) {
    QWidget window;
    TWideCheckBox box(&window);
    // The default right-justify alignment keeps left-to-right layout, with the caption to the
    // right of the box.
    EXPECT_EQ(box.Alignment(), taRightJustify);
    EXPECT_EQ(box.layoutDirection(), Qt::LeftToRight);
    box.SetAlignment(taLeftJustify);
    // Left-justify is done by mirroring the layout direction, which puts the caption on the box's
    // left.
    EXPECT_EQ(box.layoutDirection(), Qt::RightToLeft);
    box.SetAlignment(taRightJustify);
    EXPECT_EQ(box.layoutDirection(), Qt::LeftToRight);
}

} // namespace
} // namespace kelvamor
