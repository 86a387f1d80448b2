// What the main window paints under every colour theme: both boxes in the theme's colour, and
// every text (labels, menu bar, boxes, the counts panel) readable on its background, measured on
// the painted pixels.
#include "app/ColorThemes.h"
#include "app/FormMain.h"
#include "app/ProgramFiles.h"
#include "app/StartUp.h"
#include "app/TextContrast.h"
#include "app/base/AppSettings.h"
#include "controls/ScaledStyle.h"
#include "graphics/ImageStrips.h"
#include "support/ConfigFile.h"
#include "support/DesktopServices.h"

#include "ProgramFolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QMenuBar>
#include <QStyleOptionComboBox>
#include <QTest>

#include <cstdio>
#include <map>
#include <memory>

namespace kelvamor {
namespace {

// The colour that covers most of the area: the background of whatever is written there.
QColor MostCommonColor(const QImage& image, const QRect& area) {
    std::map<QRgb, int> counts;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    QRgb most = 0;
    int mostCount = -1;
    for (const auto& [rgb, count] : counts)
        if (count > mostCount) {
            most = rgb;
            mostCount = count;
        }
    return QColor::fromRgb(most);
}

// The contrast of the written text on the area's background: of the painted pixel farthest from
// it (a glyph's fully covered pixel is the text colour itself).
double PaintedTextContrast(const QImage& image, const QRect& area) {
    const QColor background = MostCommonColor(image, area);
    double best = 1.0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            best = std::max(best, ContrastRatio(background, image.pixelColor(x, y)));
    return best;
}

QRect FieldOf(const QComboBox* box) {
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = true;
    return box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
}

class MainWindowPaint : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxFunction(
            [](TMessageBoxOwner, const std::u16string&, const std::u16string&, unsigned) { return IDOK; });
    }
    void TearDown() override {
        window.reset();
        ShutDown();
        SetMessageBoxFunction({});
    }

    // The window under a theme at 180 % (glyph stems wide enough to hold fully covered pixels),
    // with three lines of counts in the result panel.
    void Open(int theme) {
        program.PresetSettings([theme](TConfigFile& settings) {
            settings.WriteInteger("Color", theme);
            settings.WriteInteger("ScaleM", 18);
            settings.WriteInteger("ScaleD", 10);
            settings.WriteInteger("Language", 0);
        });
        ASSERT_TRUE(StartUpAt(LocationsIn(program.Folder())));
        window = std::make_unique<TFormMain>();
        window->LabelResult->SetCaption("Files examined: 1 234\nCompound documents found: 56\nBytes saved: 7 890");
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 5000)) << "the main window did not appear";
    }

    // The painted pixels of a control, in the window's own picture.
    QImage PictureOf(const QWidget* control) const {
        return window->grab(QRect(control->mapTo(window.get(), QPoint(0, 0)), control->size())).toImage();
    }

    test::ProgramFolder program;
    std::unique_ptr<TFormMain> window;
};

TEST_F(MainWindowPaint, BothBoxesWearTheThemesColour) {
    for (int theme = 0; theme < ColorThemeCount; ++theme) {
        SCOPED_TRACE(testing::Message() << "theme " << theme + 1);
        Open(theme);
        const QColor expected =
            NearestScreenColor(ColorThemes[static_cast<std::size_t>(theme)].Combo.Resolve(QApplication::palette()));
        for (const QComboBox* box :
             {static_cast<QComboBox*>(window->ComboMask), static_cast<QComboBox*>(window->ComboFolder)}) {
            EXPECT_EQ(MostCommonColor(PictureOf(box), FieldOf(box)), expected) << box->objectName().toStdString();
        }
        window.reset();
        ShutDown();
    }
}

TEST_F(MainWindowPaint, EveryTextReachesTheMinimumContrastOnItsBackground) {
    if (std::FILE* load = std::fopen("/proc/loadavg", "r")) {
        char line[128] = {};
        if (std::fgets(line, sizeof line, load))
            std::printf("machine load: %s", line);
        std::fclose(load);
    }
    for (int theme = 0; theme < ColorThemeCount; ++theme) {
        SCOPED_TRACE(testing::Message() << "theme " << theme + 1);
        Open(theme);
        const struct {
            const char* name;
            const QWidget* control;
            QRect area; // empty: the whole control
        } texts[] = {
            {"counts panel", window->LabelResult, {}},
            {"document type label", window->LabelMask, {}},
            {"folder label", window->LabelFolder, {}},
            {"menu bar", window->BarMenu, {}},
            {"document type box", window->ComboMask, FieldOf(window->ComboMask)},
            {"folder box", window->ComboFolder, FieldOf(window->ComboFolder)},
        };
        for (const auto& text : texts) {
            const QImage picture = PictureOf(text.control);
            const QRect area = text.area.isEmpty() ? picture.rect() : text.area;
            const double contrast = PaintedTextContrast(picture, area);
            // The measured figures, for the record: one round, on whatever load the machine has.
            std::printf("theme %2d  %-20s %5.2f:1\n", theme + 1, text.name, contrast);
            EXPECT_GE(contrast, MinimumTextContrast) << text.name;
        }
        window.reset();
        ShutDown();
    }
}

// At 180 % the command pictures are 29 pixels and the flags 43 wide (not 16 and 16 x 11), each
// from its double-size drawing.
TEST_F(MainWindowPaint, MenuPicturesAndFlagsGrowWithTheFontSize) {
    Open(0);
    window->MenuLanguagePopup();
    ASSERT_GT(window->MenuLanguage->Count(), 1);
    const auto side = [](QMenu* menu) { return menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu); };
    EXPECT_EQ(side(window->MenuFile), 29);
    EXPECT_EQ(side(window->MenuLanguage), 43);
    const QImage flag = window->MenuLanguage->Item(0)->icon().pixmap(QSize(43, 43)).toImage();
    EXPECT_EQ(flag.size(), QSize(43, 28));
    const QImage start = window->ItemStart->icon().pixmap(QSize(29, 29)).toImage();
    EXPECT_EQ(start.size(), QSize(29, 29));
    // Both lists hold the double-size drawings the large pictures come from.
    EXPECT_FALSE(window->ImageListFlags.Image2x(0).isNull());
    EXPECT_FALSE(window->ImageListMenu.Image2x(MenuImageStart).isNull());
}

// The colour arithmetic on known pairs: the WCAG figures, and text that gives way the least.
TEST(TextContrast, KnownPairsAndTheLeastChangeThatReadsWell) {
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(QColor(119, 119, 119), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(ContrastRatio(QColor(41, 179, 41), Qt::white), 2.77, 0.01);

    const struct {
        QColor background, text, expected; // expected: invalid for a shade near the target
    } pairs[] = {
        {QColor(160, 160, 164), Qt::white, {}},                    // light text on mid grey: a dark grey
        {QColor(200, 200, 200), QColor(150, 150, 150), {}},        // grey on light grey: a darker grey
        {QColor(30, 30, 30), QColor(90, 90, 90), {}},              // grey on near black: a lighter grey
        {QColor(49, 138, 173), Qt::white, Qt::black},              // white on mid blue: nothing reaches 7
        {QColor(118, 118, 118), QColor(128, 128, 128), Qt::black}, // mid grey on mid grey: the better end
    };
    for (const auto& pair : pairs) {
        const QColor readable = ReadableTextColor(pair.background, pair.text);
        const double contrast = ContrastRatio(pair.background, readable);
        EXPECT_GE(contrast, MinimumTextContrast) << readable.name().toStdString();
        if (pair.expected.isValid()) {
            EXPECT_EQ(readable, pair.expected);
        } else {
            // Moved to the target and not much past it.
            EXPECT_GE(contrast, PreferredTextContrast) << readable.name().toStdString();
            EXPECT_LT(contrast, PreferredTextContrast + 0.5) << readable.name().toStdString();
        }
    }
    // A pair that reads well stays as it is.
    EXPECT_EQ(ReadableTextColor(QColor(221, 238, 244), Qt::black), QColor(Qt::black));
}

} // namespace
} // namespace kelvamor

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setStyle(new kelvamor::TScaledStyle);
    kelvamor::AppSettings(); // before the tests put their own message box in place
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
