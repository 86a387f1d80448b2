/*
 * Tests the hint window and its controller. The areas covered are display time computed from text
 * length, inner margins scaled with the user scale, word and character wrapping under a maximum
 * width, clamping onto the primary screen, and routing of tooltip events into the program's own
 * window. ScaleOverride sets the scale only for the lifetime of one object, so each test leaves
 * the shared settings as it found them.
 */
#include "app/base/HintWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolTip>

#include "app/base/AppSettings.h"

namespace kelvamor {
namespace {

// Sets the user scale for one test.
class ScaleOverride {
public:
    // The old pair is restored in the destructor, so the scale is put back even when an assertion
    // returns early.
    ScaleOverride(int m, int d) : OldM(AppSettings().ScaleM), OldD(AppSettings().ScaleD) {
        AppSettings().ScaleM = m;
        AppSettings().ScaleD = d;
    }
    ~ScaleOverride() {
        AppSettings().ScaleM = OldM;
        AppSettings().ScaleD = OldD;
    }

private:
    int OldM;
    int OldD;
};

TEST(HintWindowTest, TimeoutIs200MillisecondsPerCharacterAtLeastThreeSeconds) {
    THintInfo info;
    AdjustHint(QStringLiteral("0123456789"), info);
    // At 200 ms per character, 10 characters give 2000 ms, which is raised to the 3000 ms minimum.
    // 30 characters give 6000 ms, and empty text gives 3000 ms.
    EXPECT_EQ(info.HideTimeout, 3000);
    AdjustHint(QString(30, QLatin1Char('x')), info);
    EXPECT_EQ(info.HideTimeout, 6000);
    AdjustHint(QString(), info);
    EXPECT_EQ(info.HideTimeout, 3000);
    // MaxWidth is two thirds of the primary screen width, using integer division.
    EXPECT_EQ(info.MaxWidth, QGuiApplication::primaryScreen()->geometry().width() * 2 / 3);
}

// The measured size is the text's plus both inner margins plus the border; the text is painted
// inside the margins.
TEST(HintWindowTest, MarginsFollowTheUserScale) {
    struct Case {
        int M, D, Horizontal, Vertical;
    };
    // The margins 5 and 2 at 100/100 scale to 5 * 1.8 = 9 and 2 * 1.8 = 3.6 at 180/100; 3.6 is
    // rounded to 4.
    for (const Case& scale : {Case{100, 100, 5, 2}, Case{180, 100, 9, 4}}) {
        ScaleOverride override(scale.M, scale.D);
        EXPECT_EQ(TZuHintWindow::HorizontalMargin(), scale.Horizontal);
        EXPECT_EQ(TZuHintWindow::VerticalMargin(), scale.Vertical);
        TZuHintWindow window;
        const QString text = QStringLiteral("WWW");
        const QRect rect = window.MeasureHint(500, text);
        const QFontMetrics metrics(QToolTip::font());
        // The width is the text advance plus both margins plus 2 for a 1 px border on each side. A
        // tolerance of 1 allows for rounding of the advance.
        EXPECT_NEAR(rect.width(), metrics.horizontalAdvance(text) + 2 * scale.Horizontal + 2, 1) << scale.M;
        EXPECT_EQ(rect.height(), metrics.height() + 2 * scale.Vertical + 2) << scale.M;

        window.HintText = text;
        window.resize(rect.size());
        const QImage image = window.grab().toImage();
        // Samples the middle column inside the top margin, where no text is drawn, to get the
        // background colour.
        const QColor background = image.pixelColor(rect.width() / 2, 1 + scale.Vertical / 2);
        int firstInk = -1;
        // Scans columns from x = 1, just past the border, for the first pixel that differs from
        // the background and is dark.
        for (int x = 1; x < image.width() && firstInk < 0; ++x) {
            for (int y = 1; y < image.height() - 1; ++y) {
                if (image.pixelColor(x, y) != background && qGray(image.pixel(x, y)) < 128) {
                    firstInk = x;
                    break;
                }
            }
        }
        // The text must start after the border and margin, and at most 2 px further in.
        EXPECT_GE(firstInk, 1 + scale.Horizontal) << scale.M;
        EXPECT_LE(firstInk, 1 + scale.Horizontal + 2) << scale.M;
    }
}

TEST(HintWindowTest, LongHintsWrapWithinTheMaximumWidth) {
    ScaleOverride override(100, 100);
    TZuHintWindow window;
    QString text;
    for (int i = 0; i < 60; ++i) {
        text += QStringLiteral("word%1 ").arg(i);
    }
    const QRect rect = window.MeasureHint(300, text);
    const int lineHeight = QFontMetrics(QToolTip::font()).height();
    // The allowance of 12 is two 5 px margins plus the two border pixels at 100/100.
    EXPECT_LE(rect.width(), 300 + 12);
    EXPECT_GT(rect.height(), 3 * lineHeight);
    // A single word longer than the line breaks inside instead of widening the window.
    const QRect word = window.MeasureHint(100, QString(80, QLatin1Char('W')));
    EXPECT_LE(word.width(), 100 + 12);
    // 80 'W's in 100 px cannot fit on one line. They must wrap to more than two lines rather than
    // widen the window.
    EXPECT_GT(word.height(), 2 * lineHeight);
    // Line breaks of the text are kept.
    EXPECT_GE(window.MeasureHint(300, QStringLiteral("a\nb")).height(), 2 * lineHeight);
}

TEST(HintWindowTest, HintNearTheDesktopEdgeMovesOntoIt) {
    TZuHintWindow window;
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    window.ActivateHint(QRect(desktop.right() - 10, desktop.bottom() - 5, 120, 40), QStringLiteral("edge"));
    // QRect's right() and bottom() are inclusive, so +1 gives the first pixel past the desktop.
    // The 120x40 hint is shifted back to end exactly there.
    EXPECT_EQ(window.geometry(), QRect(desktop.right() + 1 - 120, desktop.bottom() + 1 - 40, 120, 40));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.HintText, QStringLiteral("edge"));
    window.ActivateHint(QRect(desktop.left() - 50, 10, 120, 40), QStringLiteral("left"));
    EXPECT_EQ(window.geometry().left(), desktop.left());
    // The hint shows without taking activation away from other windows.
    EXPECT_FALSE(window.isActiveWindow());
}

// The controller shows every control's UTF-16 hint in the program's window; keys and clicks leave
// it; leaving the control ends it.
TEST(HintWindowTest, ControlHintsShowInTheHintWindowUntilTheMouseLeaves) {
    THintController& controller = InstallHintWindow();
    QWidget window;
    window.resize(300, 200);
    auto* button = new QPushButton(QStringLiteral("Web"), &window);
    button->setGeometry(10, 10, 100, 30);
    const QString hint = QStringLiteral("\u0412\u0435\u0431-\u0441\u0430\u0439\u0442 \u65e5\u672c http://x.example/");
    button->setToolTip(hint);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Sends a ToolTip help event directly to the button, just as a hover would, with both local
    // and global positions.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(button, &help);
    EXPECT_EQ(controller.HintControl(), button);
    EXPECT_TRUE(controller.Window().isVisible());
    EXPECT_EQ(controller.Window().HintText, hint);
    EXPECT_EQ(hint.size(), 29);
    // 29 characters * 200 ms = 5800 ms, which is above the 3000 ms minimum.
    EXPECT_EQ(controller.HideTimeout(), 5800);
    // The controller takes the event over, so the standard tooltip never appears.
    EXPECT_FALSE(QToolTip::isVisible());

    QTest::keyClick(button, Qt::Key_A);
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_TRUE(controller.Window().isVisible());

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    // Leaving the control hides the hint and clears the running timeout.
    EXPECT_FALSE(controller.Window().isVisible());
    EXPECT_EQ(controller.HideTimeout(), 0);

    // A control without a hint shows its parent's.
    window.setToolTip(QStringLiteral("window"));
    button->setToolTip(QString());
    QHelpEvent again(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(button, &again);
    EXPECT_EQ(controller.Window().HintText, QStringLiteral("window"));
    // Cancels the hint so that the installed controller leaves nothing visible for later tests.
    controller.CancelHint();
}

} // namespace
} // namespace kelvamor
