#include "graphics/ColorReduction.h"
#include "graphics/ColorLookup.h"
#include "graphics/ColorQuantizer.h"
#include "graphics/DitherEngine.h"
#include "graphics/GraphicsError.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelvamor {
namespace {

QImage Filled(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// --- Fast lookup ---

TEST(FastColorLookup, ExactEntriesNearestSearchAndCellCache) {
    const TPalette palette{qRgb(0, 0, 0),   qRgb(255, 255, 255), qRgb(100, 0, 0),
                           qRgb(0, 100, 0), qRgb(3, 3, 3),       qRgb(104, 16, 8)};
    TFastColorLookup lookup(palette);
    int r = 0, g = 0, b = 0;
    EXPECT_EQ(lookup.Lookup(255, 255, 255, r, g, b), 1);
    EXPECT_EQ(qRgb(r, g, b), qRgb(255, 255, 255));
    // Entry 4 shares the cell of entry 0 (both below 8): the first entry of a cell owns it.
    EXPECT_EQ(lookup.Lookup(3, 3, 3, r, g, b), 0);
    EXPECT_EQ(qRgb(r, g, b), qRgb(0, 0, 0));
    // A searched cell keeps its answer for every colour of the cell: (103, 15, 7) is nearer to
    // entry 5, but its cell was searched for (96, 8, 0), whose nearest entry is red.
    EXPECT_EQ(lookup.Lookup(96, 8, 0, r, g, b), 2);
    EXPECT_EQ(TFastColorLookup::Cell(96, 8, 0), TFastColorLookup::Cell(103, 15, 7));
    EXPECT_EQ(lookup.Lookup(103, 15, 7, r, g, b), 2);
    EXPECT_EQ(TFastColorLookup::Cell(8, 16, 24), 3 * 1024 + 2 * 32 + 1);

    // (150, 150, 0) is 200 away from red and green alike: the first of equals wins.
    TFastColorLookup redFirst(TPalette{qRgb(100, 0, 0), qRgb(0, 100, 0)});
    EXPECT_EQ(redFirst.Lookup(150, 150, 0, r, g, b), 0);
    EXPECT_EQ(qRgb(r, g, b), qRgb(100, 0, 0));
    TFastColorLookup greenFirst(TPalette{qRgb(0, 100, 0), qRgb(100, 0, 0)});
    EXPECT_EQ(greenFirst.Lookup(150, 150, 0, r, g, b), 0);
    EXPECT_EQ(qRgb(r, g, b), qRgb(0, 100, 0));
}

// --- Octree ---

TEST(ColorQuantizer, OneColourGivesOneLeaf) {
    TColorQuantizer quantizer(236, 8);
    quantizer.ProcessImage(Filled(7, 5, qRgb(10, 200, 30)));
    EXPECT_EQ(quantizer.LeafCount(), 1);
    EXPECT_EQ(quantizer.ColorTable(), QList<QRgb>{qRgb(10, 200, 30)});
}

TEST(ColorQuantizer, ReductionFoldsChildrenIntoTheirMeanAndKeepsTheLimit) {
    // One black and three white pixels into one colour: everything folds into the root.
    QImage image = Filled(4, 1, qRgb(255, 255, 255));
    image.setPixel(0, 0, qRgb(0, 0, 0));
    TColorQuantizer single(1, 8);
    single.ProcessImage(image);
    EXPECT_EQ(single.LeafCount(), 1);
    EXPECT_EQ(single.ColorTable(), QList<QRgb>{qRgb(191, 191, 191)});

    // Colours that differ only in their lowest bits fold into one node of the deepest level first;
    // the table lists leaves depth first, children in index order.
    TColorQuantizer three(3, 8);
    QImage pixels(4, 1, QImage::Format_RGB32);
    pixels.setPixel(0, 0, qRgb(200, 0, 0));
    pixels.setPixel(1, 0, qRgb(201, 0, 0));
    pixels.setPixel(2, 0, qRgb(0, 0, 255));
    pixels.setPixel(3, 0, qRgb(0, 255, 0));
    three.ProcessImage(pixels);
    EXPECT_EQ(three.LeafCount(), 3);
    EXPECT_EQ(three.ColorTable(), (QList<QRgb>{qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(200, 0, 0)}));

    // Many colours never leave more leaves than allowed.
    QImage ramp(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ramp.setPixel(x, y, qRgb(x * 4, y * 4, (x * y) & 255));
    TColorQuantizer many(236, 8);
    many.ProcessImage(ramp);
    EXPECT_LE(many.LeafCount(), 236);
    EXPECT_EQ(many.ColorTable().size(), many.LeafCount());
}

TEST(ColorQuantizer, MoreThanEightBitsIsRefused) {
    try {
        TColorQuantizer quantizer(236, 9);
        ADD_FAILURE() << "9 bits accepted";
    } catch (const EInvalidGraphicOperation& error) {
        EXPECT_STREQ(error.what(), "ColorBits must be 8 or less");
    }
}

// --- Palettes and reduction ---

TEST(ColorReduction, OptimizedPaletteIsFramedByTheStaticColours) {
    const TPalette palette = CreateOptimizedPalette(Filled(3, 3, qRgb(10, 200, 30)));
    ASSERT_EQ(palette.size(), 256);
    const TPalette& defaults = DefaultPalette();
    ASSERT_EQ(defaults.size(), 20);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(palette[i], defaults[i]) << i;
        EXPECT_EQ(palette[246 + i], defaults[10 + i]) << i;
    }
    EXPECT_EQ(palette[10], qRgb(10, 200, 30));
    for (int i = 11; i < 246; ++i)
        EXPECT_EQ(palette[i], qRgb(0, 0, 0)) << i;
}

TEST(ColorReduction, OneColourMapsEveryPixelToItsEntry) {
    for (int ditherMode : {0, 1}) {
        const QImage result = ReduceColors(Filled(9, 7, qRgb(10, 200, 30)), 1, ditherMode);
        ASSERT_EQ(result.format(), QImage::Format_Indexed8);
        ASSERT_EQ(result.colorCount(), 256);
        for (int y = 0; y < result.height(); ++y)
            for (int x = 0; x < result.width(); ++x)
                ASSERT_EQ(result.pixelIndex(x, y), 10) << x << "," << y << " dither " << ditherMode;
    }
}

TEST(ColorReduction, SixteenColourDisplayTakesTheNearestDefaultColourWithoutDithering) {
    struct TCase {
        QRgb Colour;
        int Index;
    };
    const TCase cases[] = {
        {qRgb(250, 10, 10), 13},  {qRgb(130, 130, 130), 12}, {qRgb(100, 100, 100), 12},
        {qRgb(200, 200, 200), 7}, {qRgb(0, 0, 0), 0},        {qRgb(255, 255, 255), 19},
        {qRgb(20, 20, 120), 4},   {qRgb(250, 250, 235), 10}, {qRgb(0, 250, 250), 18},
    };
    QImage image(int(std::size(cases)), 2, QImage::Format_ARGB32);
    for (int x = 0; x < image.width(); ++x) {
        image.setPixel(x, 0, cases[x].Colour);
        image.setPixel(x, 1, cases[x].Colour & 0x00FFFFFFu); // the fourth byte plays no part
    }
    const QImage result = ReduceToDisplay(image, 4);
    ASSERT_EQ(result.colorTable(), DefaultPalette());
    for (int x = 0; x < image.width(); ++x) {
        EXPECT_EQ(result.pixelIndex(x, 0), cases[x].Index) << x;
        EXPECT_EQ(result.pixelIndex(x, 1), cases[x].Index) << x; // right to left, same answer
    }
}

TEST(ColorReduction, TwoFiftySixColourDisplayUsesTheOptimizedPalette) {
    QImage image(16, 4, QImage::Format_RGB32);
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 4; ++y)
            image.setPixel(x, y, qRgb(x * 16, 90, 200 - x * 8));
    const QImage result = ReduceToDisplay(image, 8);
    EXPECT_EQ(result.colorTable(), CreateOptimizedPalette(image));
    // Sixteen colours fit the palette: every pixel comes back exactly.
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(result.pixel(x, 2), image.pixel(x, 2)) << x;
    EXPECT_TRUE(ReduceColors(QImage(), 1, 1).isNull());
}

// --- Dither engines ---

TEST(DitherEngine, PlainEngineWalksRowsInSerpentineOrder) {
    TFastColorLookup lookup(TPalette{qRgb(0, 0, 0)});
    TDitherEngine engine(3, lookup);
    std::vector<int> columns;
    int r, g, b;
    for (int row = 0; row < 3; ++row) {
        while (engine.Column() >= 0 && engine.Column() < 3) {
            columns.push_back(engine.Column());
            engine.Dither(1, 2, 3, r, g, b);
        }
        engine.NextLine();
    }
    EXPECT_EQ(columns, (std::vector<int>{0, 1, 2, 2, 1, 0, 0, 1, 2}));
}

// Runs an engine over a grey image the way the reduction does; the answer is the index per pixel.
std::vector<std::vector<int>> DitherGrey(TDitherEngine& engine, const std::vector<std::vector<int>>& grey) {
    std::vector<std::vector<int>> indexes(grey.size(), std::vector<int>(grey[0].size(), -1));
    const int width = int(grey[0].size());
    int r, g, b;
    for (std::size_t y = 0; y < grey.size(); ++y) {
        for (int x = engine.Column(); x >= 0 && x < width; x = engine.Column())
            indexes[y][std::size_t(x)] =
                engine.Dither(grey[y][std::size_t(x)], grey[y][std::size_t(x)], grey[y][std::size_t(x)], r, g, b);
        engine.NextLine();
    }
    return indexes;
}

TEST(DitherEngine, FloydSteinbergSpreadsTheErrorInIntegers) {
    TFastColorLookup blackWhite(TPalette{qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // Worked by hand: row 0 left to right: 100 -> black (error 100); 100 + (700 + 8) / 16 = 144 ->
    // white (error -111). Row 1 right to left: 100 + (-455 + 8) / 16 = 73 -> black (error 73);
    // 100 + (167 + 511 + 8) / 16 = 142 -> white.
    TFloydSteinbergEngine small(2, blackWhite);
    EXPECT_EQ(DitherGrey(small, {{100, 100}, {100, 100}}), (std::vector<std::vector<int>>{{0, 1}, {1, 0}}));
    // The same first row; then 155 + (-455 + 8) / 16 = 128 -> white: the division truncates toward
    // zero (rounding down would give 127 -> black).
    TFloydSteinbergEngine truncating(2, blackWhite);
    EXPECT_EQ(DitherGrey(truncating, {{100, 100}, {100, 155}}), (std::vector<std::vector<int>>{{0, 1}, {0, 1}}));

    // Mid grey over black and white comes out as about half white, spread over every row.
    TFloydSteinbergEngine large(32, blackWhite);
    const auto result = DitherGrey(large, std::vector<std::vector<int>>(32, std::vector<int>(32, 128)));
    int white = 0;
    for (const auto& row : result) {
        int rowWhite = 0;
        for (int index : row)
            rowWhite += index;
        EXPECT_GT(rowWhite, 8);
        EXPECT_LT(rowWhite, 24);
        white += rowWhite;
    }
    EXPECT_NEAR(white, 512, 16);

    // Without diffusion every pixel takes its nearest colour.
    TDitherEngine plain(32, blackWhite);
    const auto flat = DitherGrey(plain, std::vector<std::vector<int>>(2, std::vector<int>(32, 100)));
    for (const auto& row : flat)
        EXPECT_EQ(row, std::vector<int>(32, 0));
}

TEST(DitherEngine, DiffusedValuesStayWithinTheComponentRange) {
    // Pure black and white against a palette that has neither: the errors push beyond 0 and 255,
    // the dithered value stays inside and the pixels still alternate between both greys.
    TFastColorLookup greys(TPalette{qRgb(60, 60, 60), qRgb(200, 200, 200)});
    TFloydSteinbergEngine engine(8, greys);
    const auto result = DitherGrey(engine, {{0, 255, 0, 255, 0, 255, 0, 255}, {255, 0, 255, 0, 255, 0, 255, 0}});
    for (const auto& row : result)
        for (int index : row)
            EXPECT_TRUE(index == 0 || index == 1);
    EXPECT_EQ(result[0][0], 0);
    EXPECT_EQ(result[0][1], 1);
}

} // namespace
} // namespace kelvamor
