/*
 * Tests TWideLabel: its defaults, how auto-size fits it to its caption, alignment, accessibility,
 * accelerator keys, vertical layout and background painting, and the BreakLines routine it uses
 * for wrapping. The fixture window passes a fixed font to the label, and TextWidth and LineHeight
 * measure with that same font through WideDrawText and WideCanvasTextHeight, so expected sizes
 * come from the same measurement the label makes. Painting tests grab the widgets into images and
 * look for dark or coloured pixels. Two parameterised suites cover the Alt-accelerator cases and
 * line breaking in a fixed-pitch face, where every character of the Latin and Greek cases is one
 * cell wide.
 */
#include "controls/WideLabel.h"
#include "WidgetTestSupport.h"
#include "controls/LineBreaks.h"
#include "controls/WideCanvas.h"

#include <QAccessible>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvamor {
namespace {

// The label inherits this font from the fixture window; the helpers must measure with the same one
// for the expected sizes to match.
QFont LabelFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    return font;
}

// The width the label measures for its text (WideDrawText rounds a fractional advance up).
int TextWidth(const QString& text) {
    TMeasureCanvas measure(LabelFont());
    QRect r(0, 0, 1000, 10);
    // DT_NOPREFIX measures an ampersand as an ordinary character, so callers pass text that is
    // already free of markers.
    WideDrawText(measure.Canvas(), text, -1, true, DT_CALCRECT | DT_NOPREFIX, r);
    return r.width();
}

int LineHeight() {
    TMeasureCanvas measure(LabelFont());
    // One line's height, taken from the height of a single "W".
    return WideCanvasTextHeight(measure.Canvas(), QStringLiteral("W"));
}

class WideLabelTest : public ::testing::Test {
protected:
    WideLabelTest() {
        Window.setFont(LabelFont());
        Window.resize(400, 300);
        Label = new TWideLabel(&Window);
        // The label starts at x = 100, which leaves room on its left for a right-aligned label to
        // grow into.
        Label->move(100, 10);
    }
    QWidget Window;
    TWideLabel* Label;
};

TEST_F(WideLabelTest, StartsWithItsDefaults) {
    // Built without a parent, so it shows the constructor's own size of 65 by 25.
    TWideLabel label;
    EXPECT_EQ(label.size(), QSize(65, 25));
    EXPECT_TRUE(label.AutoSize());
    EXPECT_TRUE(label.ShowAccelChar());
    EXPECT_TRUE(label.WidthJustify());
    EXPECT_FALSE(label.WordWrap());
    EXPECT_EQ(label.Alignment(), taLeftJustify);
    EXPECT_EQ(label.Layout(), tlTop);
    EXPECT_EQ(label.focusPolicy(), Qt::NoFocus);
}

TEST_F(WideLabelTest, AnEmptyCaptionMeasuresOneBlankAndKeepsTheHeight) {
    // Auto-size measures an empty caption as one blank, and the height stays at 25 because
    // auto-size does not make the label lower.
    Label->SetCaption(QString());
    EXPECT_EQ(Label->width(), TextWidth(QStringLiteral(" ")));
    EXPECT_EQ(Label->height(), 25);
}

TEST_F(WideLabelTest, ALoneAmpersandIsMeasuredAsAMarkedBlank) {
    // A height of 1 first lets the measured height show. With accelerators shown, "&" marks
    // nothing and is measured as a blank.
    Label->resize(65, 1);
    Label->SetCaption(QStringLiteral("&"));
    EXPECT_EQ(Label->width(), TextWidth(QStringLiteral(" ")));
    EXPECT_EQ(Label->height(), LineHeight());
}

TEST_F(WideLabelTest, AutoSizeFollowsTheTextButNeverGetsLower) {
    Label->resize(10, 1);
    Label->SetCaption(QString::fromUtf16(u"Папка:"));
    EXPECT_EQ(Label->width(), TextWidth(QString::fromUtf16(u"Папка:")));
    EXPECT_EQ(Label->height(), LineHeight());

    // Three lines raise the height to three line heights; going back to one line narrows the label
    // but keeps that height.
    Label->SetCaption(QStringLiteral("one\ntwo\nthree"));
    EXPECT_EQ(Label->height(), 3 * LineHeight());
    Label->SetCaption(QStringLiteral("one"));
    EXPECT_EQ(Label->height(), 3 * LineHeight());
    EXPECT_EQ(Label->width(), TextWidth(QStringLiteral("one")));
}

TEST_F(WideLabelTest, ARightAlignedLabelKeepsItsRightEdge) {
    // A right-aligned label grows leftwards: its x moves by as much as the width changes, so x +
    // width stays put.
    Label->SetAlignment(taRightJustify);
    Label->SetCaption(QStringLiteral("Hi"));
    const int right = Label->x() + Label->width();
    Label->SetCaption(QStringLiteral("A much longer caption"));
    EXPECT_EQ(Label->x() + Label->width(), right);
    EXPECT_EQ(Label->width(), TextWidth(QStringLiteral("A much longer caption")));
}

TEST_F(WideLabelTest, AFontChangeResizes) {
    Label->SetCaption(QStringLiteral("Size"));
    const int before = Label->width();
    QFont bigger = LabelFont();
    bigger.setPixelSize(26);
    Label->setFont(bigger);
    EXPECT_GT(Label->width(), before);
}

TEST_F(WideLabelTest, ScreenReadersHearTheCaptionOnTheLabelAndItsFocusControl) {
    auto* edit = new QLineEdit(&Window);
    // The caption stripped of its marker becomes the focus control's accessible name, and the
    // label's own accessible interface reports static text with a Labelled relation pointing at
    // that control.
    Label->SetFocusControl(edit);
    Label->SetCaption(QString::fromUtf16(u"&Папка:"));
    EXPECT_EQ(edit->accessibleName(), QString::fromUtf16(u"Папка:"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Label);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::StaticText);
    EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf16(u"Папка:"));
    const auto relations = accessible->relations(QAccessible::Labelled);
    ASSERT_EQ(relations.size(), 1);
    EXPECT_EQ(relations[0].first->object(), edit);

    // The next caption replaces the name the label gave; a name someone else gave stays.
    Label->SetCaption(QStringLiteral("&Folder:"));
    EXPECT_EQ(edit->accessibleName(), QStringLiteral("Folder:"));
    // A name set by anyone other than the label is left alone by later captions.
    edit->setAccessibleName(QStringLiteral("Own name"));
    Label->SetCaption(QStringLiteral("&Path:"));
    EXPECT_EQ(edit->accessibleName(), QStringLiteral("Own name"));
}

// The first row (from the top) where the label drew anything darker than its background.
int FirstInkRow(QWidget& widget) {
    // Scans rows from the top, and returns -1 when no pixel has a grey level below 128.
    const QImage image = widget.grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return y;
    return -1;
}

TEST_F(WideLabelTest, LayoutPlacesTheTextVertically) {
    // White background and black text make the glyphs the only dark pixels; auto-size is off so
    // the label keeps its 100 by 100 size.
    QPalette palette = Window.palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    Window.setPalette(palette);
    Label->SetAutoSize(false);
    Label->SetCaption(QStringLiteral("Xy"));
    Label->setGeometry(0, 0, 100, 100);
    const int top = FirstInkRow(*Label);
    Label->SetLayout(tlBottom);
    const int bottom = FirstInkRow(*Label);
    Label->SetLayout(tlCenter);
    const int centre = FirstInkRow(*Label);
    EXPECT_GE(top, 0);
    // Bottom layout moves the ink down by 100 minus one line height and centre layout by half of
    // that, rounded down; with a line of 15 pixels that is 85 and 42.
    EXPECT_EQ(bottom - top, 100 - LineHeight());
    EXPECT_EQ(centre - top, (100 - LineHeight()) / 2);

    // A text of two lines in a label one line high moves up by half a line: the first line is cut
    // at the top edge, the second shows below it.
    Label->SetCaption(QStringLiteral("X\nX"));
    Label->resize(100, LineHeight());
    // Still centred, two lines in a one-line label are offset by (LineHeight - 2 * LineHeight) /
    // 2, so ink reaches row 0; that top is above 0 shows the glyph has blank rows over it, so row
    // 0 is reached only because of that shift.
    EXPECT_EQ(FirstInkRow(*Label), 0);
    EXPECT_GT(top, 0);
}

TEST_F(WideLabelTest, ATransparentLabelWithItsOwnColourFillsOnlyInNormalPainting) {
    // The red window shows wherever the label does not fill; the pixel at (59, 39) is the label's
    // bottom-right corner, well clear of any text.
    Window.setAutoFillBackground(true);
    QPalette palette = Window.palette();
    palette.setColor(QPalette::Window, Qt::red);
    Window.setPalette(palette);
    Label->SetAutoSize(false);
    Label->setGeometry(0, 0, 60, 40);
    Label->SetColor(Qt::blue);
    // Setting a colour leaves the label transparent, yet in normal painting it still fills with
    // that colour.
    EXPECT_TRUE(Label->Transparent());
    EXPECT_EQ(Window.grab().toImage().pixel(59, 39), QColor(Qt::blue).rgb());
    Label->SetWordWrap(true); // WidthJustify is on: the label breaks and draws its lines itself
    EXPECT_EQ(Window.grab().toImage().pixel(59, 39), QColor(Qt::red).rgb());
    Label->SetTransparent(false);
    EXPECT_EQ(Window.grab().toImage().pixel(59, 39), QColor(Qt::blue).rgb());
}

// Alt+accelerator typed into the window moves the focus to the label's focus control.
struct AccelCase {
    const char* Name;
    bool LabelEnabled;
    bool TargetEnabled;
    bool ShowAccelChar;
    Qt::Key Key;
    // Whether focus is expected to end on the focus control rather than stay in the first edit.
    bool Moves;
};

class LabelAccelTest : public ::testing::TestWithParam<AccelCase> {};

TEST_P(LabelAccelTest, AltKeyFocusesTheFocusControl) {
    // Focus starts in the first edit and Alt plus the key is sent to it. Only the case with both
    // widgets enabled, accelerators shown and F, the marked letter of "&Folder", moves the focus.
    const AccelCase& c = GetParam();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit(&window);
    auto* label = new TWideLabel(&window);
    auto* target = new QLineEdit(&window);
    layout->addWidget(first);
    layout->addWidget(label);
    layout->addWidget(target);
    label->SetCaption(QStringLiteral("&Folder"));
    label->SetFocusControl(target);
    label->setEnabled(c.LabelEnabled);
    target->setEnabled(c.TargetEnabled);
    label->SetShowAccelChar(c.ShowAccelChar);
    // The focus checks need the window shown and active; the assertion ends the case if ShowActive
    // reports that it is not.
    ASSERT_TRUE(test::ShowActive(window));
    first->setFocus();
    QTest::keyClick(first, c.Key, Qt::AltModifier);
    EXPECT_EQ(target->hasFocus(), c.Moves) << c.Name;
    // Focus is either on the target or still in the first edit, never on some third widget.
    EXPECT_EQ(first->hasFocus(), !c.Moves) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(Cases, LabelAccelTest,
                         ::testing::Values(AccelCase{"matching key", true, true, true, Qt::Key_F, true},
                                           AccelCase{"other key", true, true, true, Qt::Key_O, false},
                                           AccelCase{"focus control disabled", true, false, true, Qt::Key_F, false},
                                           AccelCase{"label disabled", false, true, true, Qt::Key_F, false},
                                           AccelCase{"no accelerators", true, true, false, Qt::Key_F, false}));

TEST(LabelAccel, CyrillicAcceleratorsWork) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit(&window);
    auto* label = new TWideLabel(&window);
    auto* target = new QLineEdit(&window);
    layout->addWidget(first);
    layout->addWidget(label);
    layout->addWidget(target);
    label->SetCaption(QString::fromUtf16(u"&Папка"));
    label->SetFocusControl(target);
    ASSERT_TRUE(test::ShowActive(window));
    first->setFocus();
    // The event carries the letter as lower-case text with Alt held, while the marked letter in
    // the caption is its capital.
    QTest::sendKeyEvent(QTest::Press, first, static_cast<Qt::Key>(0x041F), QString::fromUtf16(u"п"), Qt::AltModifier);
    EXPECT_TRUE(target->hasFocus());
}

// BreakLines in a fixed-pitch face: every character of the Latin and Greek cases is one cell wide.
struct BreakCase {
    // UTF-16 text to break, the width in cells, and the lines BreakLines is expected to give.
    const char16_t* Text;
    int WidthInCells;
    std::vector<std::u16string> Lines;
};

class BreakLinesTest : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BreakLinesTest, Lines) {
    const BreakCase& c = GetParam();
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setPixelSize(12);
    TMeasureCanvas measure(mono);
    // The allowed width is WidthInCells times the width of "x"; the asserts on "W" and the blank
    // confirm every test character has that width, so each width is a whole number of cells.
    const int cell = WideCanvasTextWidth(measure.Canvas(), QStringLiteral("x"));
    // BreakLines sums the widths of single characters: all of them one cell here.
    ASSERT_GT(cell, 0);
    ASSERT_EQ(WideCanvasTextWidth(measure.Canvas(), QStringLiteral("W")), cell);
    ASSERT_EQ(WideCanvasTextWidth(measure.Canvas(), QStringLiteral(" ")), cell);
    const QString text = QString::fromUtf16(c.Text);
    TIntegerList starts;
    TIntegerList lengths;
    // A stale entry is put in first; the expected lines match only if BreakLines empties the list
    // before filling it.
    starts.Add(99); // emptied first
    BreakLines(measure.Canvas(), text, c.WidthInCells * cell, starts, lengths);
    std::vector<std::u16string> lines;
    for (int i = 0; i < starts.GetCount(); ++i)
        lines.push_back(text.mid(starts.Get(i), lengths.Get(i)).toStdU16String());
    EXPECT_EQ(lines, c.Lines) << QString::fromUtf16(c.Text).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BreakLinesTest,
    ::testing::Values(BreakCase{u"", 5, {}}, BreakCase{u"abc", 10, {u"abc"}},
                      // A word wider than the width breaks before the character that overflows.
                      BreakCase{u"abcdefg", 3, {u"abc", u"def", u"g"}},
                      // At the last blank; the blank run after it starts no line.
                      BreakCase{u"aa bb cc", 5, {u"aa bb", u"cc"}}, BreakCase{u"aa bb", 3, {u"aa", u"bb"}},
                      BreakCase{u"aa   bb", 3, {u"aa ", u"bb"}},
                      // Each kind of line break ends one line; two in a row leave an empty line.
                      BreakCase{u"a\r\nb", 10, {u"a", u"b"}}, BreakCase{u"a\n\rb", 10, {u"a", u"b"}},
                      BreakCase{u"a\rb", 10, {u"a", u"b"}}, BreakCase{u"a\nb", 10, {u"a", u"b"}},
                      BreakCase{u"a\n\nb", 10, {u"a", u"", u"b"}}, BreakCase{u"a\r\n\r\nb", 10, {u"a", u"", u"b"}},
                      BreakCase{u"a\n", 10, {u"a", u""}},
                      // A character wider than the width still gets a line of its own.
                      BreakCase{u"abc", 0, {u"a", u"b", u"c"}},
                      // The two units of a character outside the basic plane stay together.
                      BreakCase{u"\U0001F600\U0001F600\U0001F600", 0, {u"\U0001F600", u"\U0001F600", u"\U0001F600"}},
                      BreakCase{u"Ελλάδα Ρωσία", 8, {u"Ελλάδα", u"Ρωσία"}}));

} // namespace
} // namespace kelvamor
