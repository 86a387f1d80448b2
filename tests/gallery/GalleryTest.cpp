/*
 * Parameterised tests that build the control gallery at 100, 140 and 180 % and check three things.
 * Every visible child widget must have an accessible name. Direct children must fit in the form
 * without overlapping, and buttons, check boxes and labels must be wide enough for their captions.
 * Return pressed in a combo box must click the default button. SetUp sets the scale before
 * creating the form, and TearDown destroys it and resets the scale and font size, so each test
 * starts from the same settings.
 */
#include "ControlGallery.h"

#include "app/base/AppSettings.h"
#include "controls/WideButton.h"
#include "controls/WideCheckBox.h"
#include "controls/WideComboBox.h"
#include "controls/WideLabel.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace kelvamor {
namespace {

class GalleryTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        AppSettings().ScaleM = GetParam();
        AppSettings().ScaleD = 10;
        Gallery.reset(TFormBase::CreateWithoutResource<TFormControlGallery>());
        Gallery->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        Gallery.reset();
        AppSettings().ScaleM = 1;
        AppSettings().ScaleD = 1;
        AppSettings().SetFontSize(10);
    }
    std::unique_ptr<TFormControlGallery> Gallery;
};

TEST_P(GalleryTest, EveryControlHasAnAccessibleName) {
    // Windows, parentless widgets and hidden widgets are skipped; every other descendant must
    // report a non-empty accessible name.
    for (QWidget* control : Gallery->findChildren<QWidget*>()) {
        if (control->isWindow() || control->parentWidget() == nullptr || !control->isVisible())
            continue;
        // Parts of Qt's own controls (a combo box's edit) are named through their control.
        if (qobject_cast<QComboBox*>(control->parentWidget()) != nullptr)
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << control->metaObject()->className();
    }
}

TEST_P(GalleryTest, CaptionsFitAndControlsDoNotOverlap) {
    std::vector<QWidget*> controls;
    for (QWidget* control : Gallery->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        controls.push_back(control);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        QWidget* control = controls[i];
        EXPECT_TRUE(Gallery->rect().contains(control->geometry())) << control->metaObject()->className();
        // The paragraph label is left out of the width check because it wraps, so its width may be
        // smaller than its one-line hint.
        if (qobject_cast<TWideButton*>(control) || qobject_cast<TWideCheckBox*>(control) ||
            (qobject_cast<TWideLabel*>(control) && control != Gallery->LabelParagraph)) {
            EXPECT_GE(control->width(), control->sizeHint().width()) << GetWideControlText(control).toStdString();
        }
        // j starts after i, so each pair of controls is compared only once: n(n-1)/2 checks in
        // all.
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            EXPECT_FALSE(control->geometry().intersects(controls[j]->geometry()))
                << GetWideControlText(control).toStdString() << " / " << GetWideControlText(controls[j]).toStdString();
        }
    }
}

TEST_P(GalleryTest, EnterClicksTheDefaultButtonOfTheGallery) {
    int clicks = 0;
    Gallery->Buttons[3]->OnClick.Connect(Gallery->Buttons[3], [&clicks] { ++clicks; });
    // The gallery is made the active window and the combo takes focus before Return is sent; one
    // click of button 3 is expected.
    QApplication::setActiveWindow(Gallery.get());
    Gallery->Combos[1]->setFocus();
    QTest::keyClick(Gallery->Combos[1], Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
}

INSTANTIATE_TEST_SUITE_P(Scales, GalleryTest, ::testing::Values(10, 14, 18));

} // namespace
} // namespace kelvamor
