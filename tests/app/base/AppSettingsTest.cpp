/*
 * Checks the shared settings object returned by AppSettings() and the helpers built on it. The
 * areas covered are font size to pixel height, font faces and charset, user-scale arithmetic,
 * clamping a rectangle to the primary screen, nested redraw locks, and message boxes that answer
 * with Windows-style button ids. The settings object is shared across tests, so the fixture saves
 * the scale ratio ScaleM/ScaleD before each test and restores it afterwards, together with font
 * size 10. The message box tests queue their answer before making the blocking call, so the answer
 * runs inside the box's modal loop.
 */
#include "app/base/AppSettings.h"
#include "app/base/RedrawLock.h"
#include "app/base/ScreenBounds.h"
#include "app/base/WideMessageBox.h"
#include "controls/ControlScale.h"
#include "dialogs/ModalDriver.h"
#include "support/DesktopServices.h"

#include <QApplication>
#include <QFontInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace kelvamor {
namespace {

class AppSettingsTest : public ::testing::Test {
protected:
    // Both halves of the ratio are kept, since the tests change numerator and denominator
    // independently.
    void SetUp() override { Saved = {AppSettings().ScaleM, AppSettings().ScaleD}; }
    void TearDown() override {
        AppSettings().ScaleM = Saved.first;
        AppSettings().ScaleD = Saved.second;
        // The font size is not part of the saved pair. Without this reset, the 14 left behind by
        // the first test would carry into later tests.
        AppSettings().SetFontSize(10);
    }
    std::pair<int, int> Saved;
};

TEST_F(AppSettingsTest, FontSizeIsANegativeCharacterHeight) {
    TZuApp& settings = AppSettings();
    settings.SetFontSize(10);
    // The size is converted from points at 96/72 and rounded: 10 * 96 / 72 = 13.33 gives 13,
    // returned negated as a character height.
    EXPECT_EQ(settings.FontHeight(), -13);
    EXPECT_EQ(settings.UIFont.pixelSize(), 13);
    EXPECT_EQ(settings.FixedFont.pixelSize(), 13);
    // 14 * 96 / 72 = 18.67 rounds up to 19, which shows the conversion rounds rather than
    // truncates.
    settings.SetFontSize(14);
    EXPECT_EQ(settings.FontHeight(), -19);
    EXPECT_EQ(settings.UIFont.pixelSize(), 19);
}

TEST_F(AppSettingsTest, FontsAreArialOrItsTwinAndAFixedPitchFace) {
    TZuApp& settings = AppSettings();
    EXPECT_EQ(settings.UIFont.family(), QStringLiteral("Arial"));
    // QFontInfo reports the face actually matched, not the one requested, so this checks that some
    // face was resolved.
    EXPECT_FALSE(QFontInfo(settings.UIFont).family().isEmpty());
    EXPECT_TRUE(QFontInfo(settings.FixedFont).fixedPitch()) << QFontInfo(settings.FixedFont).family().toStdString();
    // A charset change must leave the fixed font fixed-pitch. TearDown does not restore the
    // charset, so the test sets 204 back itself at the end.
    settings.SetCharset(161);
    EXPECT_EQ(settings.Charset(), 161);
    EXPECT_TRUE(settings.FixedFont.fixedPitch());
    settings.SetCharset(204);
}

TEST_F(AppSettingsTest, ScaleAndSpacingFollowTheUserScale) {
    TZuApp& settings = AppSettings();
    settings.ScaleM = 140;
    settings.ScaleD = 100;
    // Scale(v) is v * ScaleM / ScaleD: 100 * 140 / 100 = 140. ControlScale must give the same
    // result.
    EXPECT_EQ(settings.Scale(100), 140);
    EXPECT_EQ(ControlScale(100), 140);
    settings.ScaleM = 100;
    // ScaleD is still 100 here, so the ratio is 1 and the spacing is its base of 10. At 18/10 it
    // becomes 10 * 18 / 10 = 18.
    EXPECT_EQ(settings.ScaledSpacing(), 10);
    settings.ScaleM = 18;
    settings.ScaleD = 10;
    EXPECT_EQ(settings.ScaledSpacing(), 18);
    EXPECT_EQ(ControlScaledSpacing(), 18);
}

TEST(ClampToScreen, KeepsTheRectangleOnThePrimaryScreen) {
    const QRect screen = PrimaryScreenRect();
    const int w = screen.width();
    const int h = screen.height();
    struct Case {
        int Left, Top, Width, Height;
        int ExpectedLeft, ExpectedTop, ExpectedWidth, ExpectedHeight;
    };
    // Each case is clamped into 0..w by 0..h. The last case is taller than the screen, so its
    // height becomes h and its top moves to 0. The right-and-bottom case is pulled back to w -
    // 300, h - 200 so that it ends at the edges.
    const Case cases[] = {
        {-50, 20, 300, 200, 0, 20, 300, 200},                    // off the left edge
        {10, -5, 300, 200, 10, 0, 300, 200},                     // off the top edge
        {10, 10, w + 100, 200, 0, 10, w, 200},                   // wider than the screen
        {w - 100, h - 50, 300, 200, w - 300, h - 200, 300, 200}, // off the right and bottom
        {10, 10, 300, h * 2, 10, 0, 300, h},
    };
    for (const Case& c : cases) {
        // ClampToScreen edits its four arguments in place, so copies are passed and the case
        // itself stays intact for the failure message.
        int left = c.Left, top = c.Top, width = c.Width, height = c.Height;
        ClampToScreen(left, top, width, height);
        EXPECT_EQ(QRect(left, top, width, height),
                  QRect(c.ExpectedLeft, c.ExpectedTop, c.ExpectedWidth, c.ExpectedHeight))
            << c.Left << "," << c.Top << " " << c.Width << "x" << c.Height;
    }
}

TEST(RedrawLock, NestedLocksKeepTheFirstWindowLockedUntilTheOuterRelease) {
    QWidget first;
    QWidget second;
    // Only the first window locked has its updates switched off. The count still counts every
    // lock, so the inner lock leaves the second window enabled.
    LockRedraw(&first);
    LockRedraw(&second);
    EXPECT_FALSE(first.updatesEnabled());
    EXPECT_TRUE(second.updatesEnabled());
    EXPECT_EQ(RedrawLockCount(), 2);
    UnlockRedraw();
    EXPECT_FALSE(first.updatesEnabled());
    UnlockRedraw();
    EXPECT_TRUE(first.updatesEnabled());
    EXPECT_EQ(RedrawLockCount(), 0);
    // An unlock with nothing locked must leave the count at 0, not drive it below zero.
    UnlockRedraw();
    EXPECT_EQ(RedrawLockCount(), 0);
}

// Runs `answer` on the message box once it is shown (failing if it does not open or close).
void AnswerMessageBox(std::function<void(QMessageBox&)> answer) {
    // The answer is captured by value because the callback runs later, from inside the modal loop,
    // after this function has returned.
    test::WhenModalOpens<QMessageBox>([answer](QMessageBox* box) { answer(*box); });
}

TEST(WideMessageBox, AnswersWindowsButtonIdsThroughThePlatformHook) {
    AppSettings();
    // Clicking Retry answers IDRETRY.
    AnswerMessageBox([](QMessageBox& box) {
        EXPECT_EQ(box.text(), QString::fromUtf16(u"Файл занят"));
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Kelvamor"));
        EXPECT_EQ(box.icon(), QMessageBox::Critical);
        QTest::mouseClick(box.button(QMessageBox::Retry), Qt::LeftButton);
    });
    // The answer was queued above because SystemMessageBox blocks until the box closes.
    // MB_ICONERROR is expected to show as the Critical icon.
    EXPECT_EQ(SystemMessageBox(nullptr, u"Файл занят", u"Kelvamor", MB_RETRYCANCEL | MB_ICONERROR), IDRETRY);

    // Escape answers the way out; the second button is the default one with MB_DEFBUTTON2.
    AnswerMessageBox([](QMessageBox& box) {
        EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::No));
        // For MB_YESNO, Escape gives the No answer, even though No is also the default button
        // here.
        QTest::keyClick(&box, Qt::Key_Escape);
    });
    EXPECT_EQ(WideMessageBox(QStringLiteral("Continue?"), QStringLiteral("Kelvamor"), MB_YESNO | MB_DEFBUTTON2), IDNO);

    // With only an OK button, Return presses the default button and yields IDOK.
    AnswerMessageBox([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
    EXPECT_EQ(WideMessageBox(QStringLiteral("Done"), QStringLiteral("Kelvamor"), MB_OK | MB_ICONINFORMATION), IDOK);
}

} // namespace
} // namespace kelvamor
