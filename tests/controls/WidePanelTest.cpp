#include "controls/WidePanel.h"
#include "controls/ControlConstruction.h"
#include "controls/ControlErrors.h"
#include "controls/WideButton.h"
#include "controls/WideLabel.h"
#include "controls/WidePaintBox.h"
#include "controls/WideProgressBar.h"

#include <QAccessible>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace kelvamor {
namespace {

struct InsetCase {
    TBevelCut Outer;
    TBevelCut Inner;
    int BevelWidth;
    int BorderWidth;
    TPanelBorderStyle Border;
    int Inset;
};

class PanelInsetTest : public ::testing::TestWithParam<InsetCase> {};

TEST_P(PanelInsetTest, ChildrenAreInsetByBorderAndBevels) {
    const InsetCase& c = GetParam();
    TWidePanel panel;
    panel.SetBevelOuter(c.Outer);
    panel.SetBevelInner(c.Inner);
    panel.SetBevelWidth(c.BevelWidth);
    panel.SetBorderWidth(c.BorderWidth);
    panel.SetBorderStyle(c.Border);
    EXPECT_EQ(panel.ChildArea(), QRect(c.Inset, c.Inset, 185 - 2 * c.Inset, 41 - 2 * c.Inset));
}

INSTANTIATE_TEST_SUITE_P(Cases, PanelInsetTest,
                         ::testing::Values(InsetCase{bvRaised, bvNone, 1, 0, bsPanelNone, 1},
                                           InsetCase{bvNone, bvNone, 1, 0, bsPanelNone, 0},
                                           InsetCase{bvRaised, bvLowered, 2, 3, bsPanelNone, 7},
                                           InsetCase{bvNone, bvSpace, 1, 4, bsPanelSingle, 6}));

TEST(WidePanel, DrawsItsBevelsAndNamesItsCaption) {
    TWidePanel panel;
    panel.SetCaption(QString::fromUtf16(u"Панель &1"));
    EXPECT_EQ(panel.Caption(), QString::fromUtf16(u"Панель &1"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&panel);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf16(u"Панель 1"));
    panel.SetColor(QColor(10, 20, 30));
    const QImage image = panel.grab().toImage();
    EXPECT_EQ(image.pixel(0, 0), panel.palette().color(QPalette::Light).rgb());   // raised: light top-left
    EXPECT_EQ(image.pixel(184, 40), panel.palette().color(QPalette::Dark).rgb()); // dark bottom-right
    EXPECT_EQ(image.pixel(3, 3), QColor(10, 20, 30).rgb());
}

TEST(WideProgressBar, RangeAndPositionRules) {
    TWideProgressBar bar;
    EXPECT_EQ(bar.width(), 150);
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Max(), 100);
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_EQ(bar.Step(), 10);
    bar.SetPosition(40);
    EXPECT_EQ(bar.Position(), 40);

    // A minimum above the maximum is refused and changes nothing.
    try {
        bar.SetMin(200);
        FAIL() << "no exception";
    } catch (const EInvalidOperation& error) {
        EXPECT_STREQ(error.what(), "TWideProgressBar property out of range");
    }
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Max(), 100);
    EXPECT_EQ(bar.Position(), 40);

    // Raising the minimum above the position pulls the position along; lowering it moves the
    // position to the new minimum.
    bar.SetMin(50);
    EXPECT_EQ(bar.Position(), 50);
    bar.SetPosition(70);
    bar.SetMin(-10);
    EXPECT_EQ(bar.Position(), -10);

    // Positions outside the range are pulled to the nearer end; 32-bit values pass.
    bar.SetPosition(1000);
    EXPECT_EQ(bar.Position(), 100);
    bar.SetMax(100000);
    bar.SetPosition(70000);
    EXPECT_EQ(bar.Position(), 70000);

    // The orientation changes in place and keeps the position.
    bar.SetOrientation(pbVertical);
    EXPECT_EQ(bar.orientation(), Qt::Vertical);
    EXPECT_EQ(bar.Position(), 70000);

    bar.SetMax(30);
    bar.SetStep(15);
    bar.SetPosition(20);
    bar.StepIt();
    EXPECT_EQ(bar.Position(), -10); // past the maximum: back to the minimum
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return QObject::eventFilter(watched, event);
    }
};

// Every step is drawn, however small against the bar's width: a bar that is only repainted after
// several pixels of growth lags behind its value all through a long run.
TEST(WideProgressBar, EveryStepIsDrawn) {
    TWideProgressBar bar;
    bar.resize(400, 20);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar, 5000)) << "the bar was not shown";
    PaintCounter counter;
    bar.installEventFilter(&counter);
    for (int position = 1; position <= 10; ++position) {
        const int before = counter.Paints;
        bar.SetPosition(position);
        EXPECT_TRUE(QTest::qWaitFor([&] { return counter.Paints > before; }, 2000))
            << "the bar was not drawn at " << position;
    }
    // An unchanged position draws nothing.
    QTest::qWait(20);
    const int settled = counter.Paints;
    bar.SetPosition(10);
    QTest::qWait(50);
    EXPECT_EQ(counter.Paints, settled);
}

// A bar of the 16-bit kind, which refuses values above 65535.
class SixteenBitBar : public TWideProgressBar {
public:
    SixteenBitBar() { SetThirtyTwoBitMode(false); }
};

TEST(WideProgressBar, SixteenBitModeRefusesLargeValues) {
    SixteenBitBar bar;
    try {
        bar.SetPosition(70000);
        FAIL() << "no exception";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "Value must be between 0 and 65535");
    }
    EXPECT_THROW(bar.SetMax(70000), Exception);
    EXPECT_EQ(bar.Max(), 100);
    bar.SetPosition(60);
    EXPECT_EQ(bar.Position(), 60);
}

TEST(WidePaintBox, PaintsOnlyThroughOnPaint) {
    QWidget parent;
    parent.resize(120, 120);
    parent.setAutoFillBackground(true);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, Qt::red);
    parent.setPalette(palette);
    auto* box = new TWidePaintBox(&parent);
    EXPECT_EQ(box->size(), QSize(105, 105));
    QImage image = parent.grab().toImage();
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::red)); // nothing painted, not even a background

    box->SetColor(Qt::blue);
    box->OnPaint.Connect(box, [box](QPainter& canvas) {
        EXPECT_EQ(canvas.brush().color(), QColor(Qt::blue));
        canvas.fillRect(box->rect(), canvas.brush());
    });
    image = parent.grab().toImage();
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::blue));
}

TEST(ControlConstruction, RoutinesMakeChildrenWithTheirSettings) {
    TWidePanel page;
    TWidePanel* panel = CreatePanelOnPage(&page);
    EXPECT_EQ(panel->parentWidget(), &page);
    TWideLabel* label = CreateLabelInPanel(panel, tlCenter);
    EXPECT_EQ(label->parentWidget(), panel);
    EXPECT_EQ(label->Layout(), tlCenter);
    int clicks = 0;
    TWideButton* button = CreateButton(panel, [&clicks] { ++clicks; });
    EXPECT_EQ(button->parentWidget(), panel);
    button->click();
    EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace kelvamor
