#include "controls/WideControl.h"
#include "controls/ControlScale.h"
#include "controls/DialogKeys.h"
#include "controls/ScaledStyle.h"
#include "controls/WideCanvas.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>

#include <gtest/gtest.h>

namespace kelvamor {
namespace {

// A self-drawn control that counts its text-changed notifications.
class CountingControl : public TWideGraphicControl {
public:
    void TextChanged() override { ++Notifications; }
    int Notifications = 0;
};

TEST(WideControlText, EqualTextNotifiesNobodyButTheCaptionSetterAlwaysDoes) {
    CountingControl control;
    SetWideControlText(&control, QString::fromUtf16(u"Ἑλλάς"));
    EXPECT_EQ(control.Notifications, 1);
    EXPECT_EQ(GetWideControlText(&control), QString::fromUtf16(u"Ἑλλάς"));

    SetWideControlText(&control, QString::fromUtf16(u"Ἑλλάς"));
    EXPECT_EQ(control.Notifications, 1);

    // The caption setter stores and sends its own notification even when nothing changed.
    control.SetCaption(QString::fromUtf16(u"Ἑλλάς"));
    EXPECT_EQ(control.Notifications, 2);
    EXPECT_EQ(control.Caption(), QString::fromUtf16(u"Ἑλλάς"));
}

TEST(WideControlText, ReadsAndWritesQtControls) {
    QPushButton button;
    QLineEdit edit;
    QWidget window;
    SetWideControlText(&button, QString::fromUtf16(u"Пуск"));
    SetWideControlText(&edit, QString::fromUtf16(u"日本語 😀"));
    SetWideControlText(&window, QStringLiteral("Title"));
    EXPECT_EQ(button.text(), QString::fromUtf16(u"Пуск"));
    EXPECT_EQ(GetWideControlText(&edit), QString::fromUtf16(u"日本語 😀"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Title"));
    EXPECT_EQ(GetWideControlText(nullptr), QString());
}

TEST(WideControlHint, IsTheToolTip) {
    CountingControl control;
    control.SetHint(QString::fromUtf16(u"Подсказка"));
    EXPECT_EQ(control.toolTip(), QString::fromUtf16(u"Подсказка"));
    EXPECT_EQ(control.Hint(), QString::fromUtf16(u"Подсказка"));
}

TEST(MulDiv, RoundsHalfAwayFromZeroAndRefusesZeroDenominator) {
    struct Case {
        int Number, Numerator, Denominator, Expected;
    };
    const Case cases[] = {{10, 96, 72, 13}, {14, 96, 72, 19}, {100, 140, 100, 140},   {10, 18, 10, 18}, {5, 1, 2, 3},
                          {-5, 1, 2, -3},   {7, 3, 0, -1},    {2000000000, 4, 2, -1}, {-7, -1, 2, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.Number, c.Numerator, c.Denominator), c.Expected)
            << c.Number << " * " << c.Numerator << " / " << c.Denominator;
}

TEST(WideDrawText, MeasuresLinesAndHidesPrefixes) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    TMeasureCanvas measure(font);
    QPainter& canvas = measure.Canvas();
    const int line = WideCanvasTextHeight(canvas, QStringLiteral("W"));

    QRect one(5, 7, 1000, 10);
    EXPECT_EQ(WideDrawText(canvas, QStringLiteral("Hello"), -1, true, DT_CALCRECT, one), line);
    EXPECT_EQ(one.topLeft(), QPoint(5, 7));
    EXPECT_EQ(one.width(), WideCanvasTextWidth(canvas, QStringLiteral("Hello")));

    // CR LF, a lone CR and a lone LF each end one line.
    QRect three(0, 0, 1000, 10);
    EXPECT_EQ(WideDrawText(canvas, QStringLiteral("a\r\nb\rc"), -1, true, DT_CALCRECT, three), 3 * line);
    QRect four(0, 0, 1000, 10);
    EXPECT_EQ(WideDrawText(canvas, QStringLiteral("a\n\nb\nc"), -1, true, DT_CALCRECT, four), 4 * line);

    // The marker is not measured; without the prefix rule it is.
    QRect prefixed(0, 0, 1000, 10);
    QRect literal(0, 0, 1000, 10);
    WideDrawText(canvas, QStringLiteral("&Open"), -1, true, DT_CALCRECT, prefixed);
    WideDrawText(canvas, QStringLiteral("&Open"), -1, true, DT_CALCRECT | DT_NOPREFIX, literal);
    EXPECT_EQ(prefixed.width(), WideCanvasTextWidth(canvas, QStringLiteral("Open")));
    EXPECT_EQ(literal.width(), WideCanvasTextWidth(canvas, QStringLiteral("&Open")));

    // Word breaks wrap at the rectangle's width; a length limits the text.
    const int wordWidth = WideCanvasTextWidth(canvas, QStringLiteral("alpha beta"));
    QRect wrapped(0, 0, wordWidth - 1, 10);
    EXPECT_EQ(WideDrawText(canvas, QStringLiteral("alpha beta"), -1, true, DT_CALCRECT | DT_WORDBREAK, wrapped),
              2 * line);
    QRect cut(0, 0, 1000, 10);
    WideDrawText(canvas, QStringLiteral("alpha beta"), 5, true, DT_CALCRECT, cut);
    EXPECT_EQ(cut.width(), WideCanvasTextWidth(canvas, QStringLiteral("alpha")));

    QRect empty(0, 0, 1000, 10);
    EXPECT_EQ(WideDrawText(canvas, QString(), -1, true, DT_CALCRECT, empty), 0);
}

// A control that records the dialog keys offered to it.
class KeyRecorder : public TWideGraphicControl, public TDialogKeyTarget {
public:
    using TWideGraphicControl::TWideGraphicControl;
    bool DialogKey(int key, Qt::KeyboardModifiers) override {
        Keys.push_back(key);
        return Takes;
    }
    std::vector<int> Keys;
    bool Takes = false;
};

TEST(DialogKeys, OfferedInOrderUntilTakenAndNeverToAnotherWindow) {
    QWidget window;
    auto* first = new KeyRecorder(&window);
    auto* second = new KeyRecorder(&window);
    auto* third = new KeyRecorder(&window);
    QWidget other(&window, Qt::Window);
    auto* elsewhere = new KeyRecorder(&other);
    second->Takes = true;
    EXPECT_TRUE(SendDialogKey(&window, Qt::Key_Return, Qt::NoModifier));
    EXPECT_EQ(first->Keys.size(), 1u);
    EXPECT_EQ(second->Keys.size(), 1u);
    EXPECT_TRUE(third->Keys.empty());
    EXPECT_TRUE(elsewhere->Keys.empty());
}

// A user scale of 18/10 for the controls.
class ScaleOf18Tenths : public TControlScale {
public:
    int Scale(int value) const override { return MulDiv(value, 18, 10); }
    int ScaledSpacing() const override { return 18; }
};

TEST(ScaledStyle, IndicatorsGrowWithTheUserScaleAndFramesDoNot) {
    TScaledStyle style;
    const int indicator = style.QProxyStyle::pixelMetric(QStyle::PM_IndicatorWidth);
    const int frame = style.QProxyStyle::pixelMetric(QStyle::PM_DefaultFrameWidth);
    EXPECT_EQ(style.pixelMetric(QStyle::PM_IndicatorWidth), indicator);
    ScaleOf18Tenths scale;
    SetControlScale(&scale);
    EXPECT_EQ(style.pixelMetric(QStyle::PM_IndicatorWidth), MulDiv(indicator, 18, 10));
    EXPECT_EQ(style.pixelMetric(QStyle::PM_DefaultFrameWidth), frame);
    EXPECT_EQ(ControlScaledSpacing(), 18);
    SetControlScale(nullptr);
    EXPECT_EQ(ControlScaledSpacing(), 10);
}

// What style draws for a checked check box indicator in a square of side pixels, on white.
QImage DrawnIndicator(const QStyle& style, int side) {
    QImage image(2 * side, 2 * side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QStyleOptionButton option;
    option.rect = QRect(0, 0, side, side);
    option.state = QStyle::State_Enabled | QStyle::State_On;
    option.palette = style.standardPalette();
    QPainter painter(&image);
    style.drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
    return image;
}

// The width of what was drawn on white.
int DrawnWidth(const QImage& image) {
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right < left ? 0 : right - left + 1;
}

// Windows' own styles draw some parts at a size of their own, whatever room they are given; at a
// larger scale those are drawn as at scale 1 and enlarged (the themed style, which draws its check
// box at its own size, exists only on Windows; Qt's plain Windows style stands in for it here), and
// a combo box's drop-down button gets room to match. Other styles, and every style at scale 1, draw
// as they would.
TEST(ScaledStyle, UnderAWindowsStylePartsOfTheirOwnSizeAreEnlarged) {
    QStyle* windows = QStyleFactory::create(QStringLiteral("Windows"));
    QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    ASSERT_NE(windows, nullptr) << "Qt's Windows style is built into Qt Widgets";
    ASSERT_NE(fusion, nullptr);
    TScaledStyle style(windows);
    TScaledStyle overFusion(fusion);
    const int side = style.pixelMetric(QStyle::PM_IndicatorWidth);
    const int plain = DrawnWidth(DrawnIndicator(style, side));
    ASSERT_GT(plain, 0);
    EXPECT_TRUE(DrawnIndicator(style, side) == DrawnIndicator(*windows, side));

    QStyleOptionComboBox combo;
    combo.rect = QRect(0, 0, 300, 40);
    combo.frame = true;
    combo.subControls = QStyle::SC_All;
    const QRect arrow = style.subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxArrow);
    const QRect field = style.subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxEditField);

    ScaleOf18Tenths scale;
    SetControlScale(&scale);
    const int scaledSide = style.pixelMetric(QStyle::PM_IndicatorWidth);
    const QImage enlarged = DrawnIndicator(style, scaledSide);
    EXPECT_FALSE(enlarged == DrawnIndicator(*windows, scaledSide));
    EXPECT_GE(DrawnWidth(enlarged), MulDiv(plain, 17, 10)) << "unscaled it is " << plain;
    EXPECT_TRUE(DrawnIndicator(overFusion, scaledSide) == DrawnIndicator(*fusion, scaledSide));

    const QRect wideArrow = style.subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxArrow);
    const QRect narrowField = style.subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxEditField);
    EXPECT_EQ(wideArrow.right(), arrow.right());
    EXPECT_NEAR(wideArrow.width(), arrow.width() * 1.8, 1.0);
    EXPECT_EQ(narrowField.left(), field.left());
    EXPECT_EQ(narrowField.right(), field.right() - (wideArrow.width() - arrow.width()));
    EXPECT_EQ(overFusion.subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxArrow),
              fusion->subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxArrow));
    SetControlScale(nullptr);
}

} // namespace
} // namespace kelvamor
