/*
 * Checks the pixel operations (blending over a colour, greying, reducing to a display depth), the
 * loading of named image strips, and how the strips become menu and file image lists. It also
 * checks how actions get their icons and check marks, and how TImageList cuts and adds cells. The
 * application object is built at namespace scope before any test runs, and most tests start from a
 * one-pixel DIB or from a strip loaded by name.
 */
#include "graphics/ImageStrips.h"
#include "graphics/GraphicsError.h"
#include "graphics/ImageList.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>

namespace kelvamor {
namespace {

// Pixmaps and icons need the application object.
int ArgumentCount = 1;
char ProgramName[] = "ImageStripsTest";
char* Arguments[] = {ProgramName, nullptr};
// QGuiApplication keeps a reference to argc and uses argv for its whole life, so both are
// namespace-scope variables rather than locals.
const QGuiApplication Application(ArgumentCount, Arguments);

// The button face colour serves as the menu background and as the third of the file backgrounds.
const QColor ButtonFace(236, 233, 216);

// Builds a 1×1, 32-bit DIB holding one ARGB value, so each pixel operation can be checked on a
// single known input.
TDIB OnePixel(QRgb argb) {
    TDIB dib;
    dib.SetSize(1, 1, 32);
    dib.SetPixel(0, 0, argb);
    return dib;
}

// --- Pixel operations ---

TEST(ImageStrips, BlendOverColor) {
    struct TCase {
        QRgb Pixel;
        QColor Background;
        std::uint32_t Blended;
    };
    // The expected values fit channel = pixel·a/255 + background·(255−a)/255, truncated, with the
    // fourth byte cleared. For example, red 255 at alpha 128 over 200 gives 128.0 + 99.6 = 227.
    const TCase cases[] = {
        {qRgba(255, 0, 0, 128), QColor(200, 200, 200), 0x00E36363}, // (227, 99, 99), fourth byte 0
        {qRgba(10, 20, 30, 0), QColor(1, 2, 3), 0x00010203},        // transparent: the background
        {qRgba(10, 20, 30, 255), QColor(1, 2, 3), 0x000A141E},      // opaque: the pixel
        {qRgba(0, 255, 100, 1), QColor(255, 0, 100), 0x00FE0164},   // (254.0, 1.0, 100) truncated
    };
    for (const TCase& c : cases) {
        TDIB dib = OnePixel(c.Pixel);
        BlendOverColor(dib, c.Background);
        // Printing the input pixel in hex names the failing case.
        EXPECT_EQ(dib.Pixel(0, 0), c.Blended) << std::hex << c.Pixel;
    }
}

TEST(ImageStrips, MakeGreyKeepsTheFourthByte) {
    struct TCase {
        QRgb Pixel;
        std::uint32_t Grey;
    };
    // The expected greys fit (r+g+b)/6 + 128 in all three colour bytes, so every result is at
    // least 128. The alpha byte passes through: 0x4D is 77 and 0x80 is 128.
    const TCase cases[] = {
        {qRgba(0, 0, 0, 0), 0x00808080},
        {qRgba(255, 255, 255, 255), 0xFFFFFFFF},
        {qRgba(30, 60, 90, 77), 0x4D9E9E9E}, // 180 / 6 + 128 = 158
        {qRgba(255, 0, 0, 128), 0x80AAAAAA}, // 255 / 6 + 128 = 170
    };
    for (const TCase& c : cases) {
        TDIB dib = OnePixel(c.Pixel);
        MakeGrey(dib);
        EXPECT_EQ(dib.Pixel(0, 0), c.Grey) << std::hex << c.Pixel;
    }
    // Both operations accept only 32-bit DIBs; an 8-bit one raises EInvalidGraphicOperation.
    TDIB indexed;
    indexed.SetSize(1, 1, 8);
    EXPECT_THROW(MakeGrey(indexed), EInvalidGraphicOperation);
    EXPECT_THROW(BlendOverColor(indexed, Qt::white), EInvalidGraphicOperation);
}

TEST(ImageStrips, DIBToBitmapReducesOnlyOnLowColourDisplays) {
    TDIB dib = OnePixel(qRgba(12, 34, 56, 0));
    // At 24 bits the alpha is dropped, so a fully transparent pixel still shows its colour,
    // opaque.
    const QImage trueColour = DIBToBitmap(dib, 24);
    EXPECT_EQ(trueColour.format(), QImage::Format_RGB32);
    EXPECT_EQ(trueColour.pixel(0, 0), qRgb(12, 34, 56)); // drawn opaque
    // On an 8-bit display the result is indexed with 256 palette entries that still hold this
    // exact colour; at 4 bits the palette has 20 entries.
    const QImage reduced = DIBToBitmap(dib, 8);
    EXPECT_EQ(reduced.format(), QImage::Format_Indexed8);
    EXPECT_EQ(reduced.colorCount(), 256);
    EXPECT_EQ(reduced.pixel(0, 0), qRgb(12, 34, 56));
    EXPECT_EQ(DIBToBitmap(dib, 4).colorCount(), 20);
}

// --- The strips ---

TEST(ImageStrips, StripsAreThirtyTwoBitsWithAlphaAndEveryCellHoldsAPicture) {
    struct TCase {
        const char* Name;
        int Cells;
        int CellSize;
    };
    // Each strip comes as 16-pixel cells and as an @2x version with 32-pixel cells and the same
    // cell count.
    const TCase cases[] = {{"MENUIMAGES", MenuImageCount, 16},
                           {"FILEIMAGES", FileImageCount, 16},
                           {"MENUIMAGES@2x", MenuImageCount, 32},
                           {"FILEIMAGES@2x", FileImageCount, 32}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const int size = c.CellSize;
        const TDIB strip = LoadImageStrip(QString::fromLatin1(c.Name));
        ASSERT_EQ(strip.BitCount(), 32);
        ASSERT_EQ(strip.Height(), size);
        ASSERT_EQ(strip.Width(), size * c.Cells);
        EXPECT_EQ(strip.Pixel(0, 0) >> 24, 0u); // the top-left pixel is transparent
        QList<QImage> cells;
        for (int cell = 0; cell < c.Cells; ++cell) {
            int opaque = 0, transparent = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const std::uint32_t alpha = strip.Pixel(cell * size + x, y) >> 24;
                    opaque += alpha == 255;
                    transparent += alpha == 0;
                }
            // Every cell must be partly opaque and partly transparent: more than 42 of 256 pixels
            // opaque and more than 10 transparent at 16 pixels, and more than 170 and 40 of 1024
            // at 32 pixels.
            EXPECT_GT(opaque, size * size / 6) << "cell " << cell;
            EXPECT_GT(transparent, size * size / 25) << "cell " << cell;
            const QImage picture = strip.Image().copy(cell * size, 0, size, size);
            // QImage equality compares pixels, so no two cells of one strip may hold the same
            // picture; the list starts empty for each strip.
            EXPECT_FALSE(cells.contains(picture)) << "cell " << cell << " repeats another";
            cells.append(picture);
        }
    }
    // An unknown strip name raises EGraphicsError.
    EXPECT_THROW(LoadImageStrip(QStringLiteral("NOSUCHIMAGES")), EGraphicsError);
}

TEST(ImageStrips, MenuListsAreCompositedOverTheBackgroundWhichBecomesTransparent) {
    const TDIB strip = LoadImageStrip(QStringLiteral("MENUIMAGES"));
    // Counts and sizes are checked at every depth, but the pixels only at 24 bits, where no
    // palette alters the colours.
    for (int depth : {24, 8, 4}) {
        SCOPED_TRACE(depth);
        TImageList images, disabled;
        LoadMenuImages(QStringLiteral("MENUIMAGES"), ButtonFace, images, disabled, depth);
        ASSERT_EQ(images.Count(), MenuImageCount);
        ASSERT_EQ(disabled.Count(), MenuImageCount);
        EXPECT_EQ(images.Width(), 16);
        EXPECT_EQ(images.Height(), 16);
        // The 32-pixel images come from the @2x strip, for both the normal and the disabled list.
        EXPECT_EQ(images.Image2x(MenuImageCount - 1).size(), QSize(32, 32));
        EXPECT_EQ(disabled.Image2x(0).size(), QSize(32, 32));
        if (depth != 24)
            continue;
        // Cells are composited over the button face, and that colour is then the mask colour,
        // which turns it transparent.
        EXPECT_EQ(images.ImagesBitmapMaskColor(), ButtonFace);
        for (int cell = 0; cell < MenuImageCount; ++cell) {
            const QImage normal = images.Image(cell);
            const QImage grey = disabled.Image(cell);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    const std::uint32_t source = strip.Pixel(cell * 16 + x, y);
                    const QRgb shown = normal.pixel(x, y);
                    const QRgb greyShown = grey.pixel(x, y);
                    // Partly transparent source pixels are blended, so only fully transparent and
                    // fully opaque ones are compared.
                    if (source >> 24 == 0) {
                        ASSERT_EQ(qAlpha(shown), 0) << cell << ": " << x << "," << y;
                        ASSERT_EQ(qAlpha(greyShown), 0) << cell << ": " << x << "," << y;
                    } else if (source >> 24 == 255) {
                        ASSERT_EQ(shown, source) << cell << ": " << x << "," << y;
                        if (qAlpha(greyShown) != 0) { // unless it hit the background colour
                            ASSERT_EQ(qRed(greyShown), qGreen(greyShown));
                            ASSERT_EQ(qGreen(greyShown), qBlue(greyShown));
                            // At least 128, as greying adds 128 to each channel.
                            ASSERT_GE(qRed(greyShown), 128);
                        }
                    }
                }
        }
    }
}

// The list holds the strip three times, on window, highlight and button face in that order, with
// FileImageCount cells per copy. Here transparent pixels take the background colour rather than
// becoming transparent.
TEST(ImageStrips, FileListHoldsThePicturesOnThreeBackgrounds) {
    const QColor window(255, 255, 255), highlight(49, 106, 197);
    TImageList files;
    LoadFileImages(QStringLiteral("FILEIMAGES"), window, highlight, ButtonFace, files, 24);
    ASSERT_EQ(files.Count(), 3 * FileImageCount);
    const TDIB strip = LoadImageStrip(QStringLiteral("FILEIMAGES"));
    const QColor backgrounds[] = {window, highlight, ButtonFace};
    for (int set = 0; set < 3; ++set) {
        const QImage folder = files.Image(FileImageFolder + set * FileImageCount);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const std::uint32_t source = strip.Pixel(FileImageFolder * 16 + x, y);
                if (source >> 24 == 0) {
                    ASSERT_EQ(folder.pixel(x, y), backgrounds[set].rgb()) << set << ": " << x << "," << y;
                } else if (source >> 24 == 255) {
                    ASSERT_EQ(folder.pixel(x, y), source) << set << ": " << x << "," << y;
                }
            }
    }
    EXPECT_EQ(files.Image2x(3 * FileImageCount - 1).size(), QSize(32, 32));
    // Pixel (0,0) is transparent in the strip, so an alpha of 255 shows the 32-pixel image was
    // drawn over its background too.
    EXPECT_EQ(qAlpha(files.Image2x(FileImageFolder).pixel(0, 0)), 255); // opaque on its background
    // These fixed start offsets of the second and third copies are checked directly.
    EXPECT_EQ(FileImagesOnHighlight, 8);
    EXPECT_EQ(FileImagesOnButtonFace, 16);

    TImageList reduced;
    LoadFileImages(QStringLiteral("FILEIMAGES"), window, highlight, ButtonFace, reduced, 8);
    EXPECT_EQ(reduced.Count(), 3 * FileImageCount);
    // At 8 bits (250, 2, 3) snaps to pure red; at 24 bits it is left unchanged.
    EXPECT_EQ(NearestScreenColor(QColor(250, 2, 3), 8), QColor(255, 0, 0));
    EXPECT_EQ(NearestScreenColor(QColor(250, 2, 3), 24), QColor(250, 2, 3));
}

TEST(ImageStrips, AssignImagesGivesTheItemsTheirPicturesAndTheCheckMarks) {
    // This result depends on the order of calls: it holds only while AssignImages has not yet run
    // in this process.
    EXPECT_EQ(MenuCheckImageIndex(false, 0), -1); // nothing until the lists are assigned
    TImageList images, disabled;
    LoadMenuImages(QStringLiteral("MENUIMAGES"), ButtonFace, images, disabled, 24);
    QAction start, about, language;
    TMenuImageItems items;
    items.ItemStart = &start;
    items.ItemAbout = &about;
    items.MenuLanguage = &language;
    AssignImages(items, images, disabled);
    // The pixmap is converted to ARGB32 so that its format matches the list image it is compared
    // with.
    EXPECT_EQ(start.icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32),
              images.Image(MenuImageStart));
    EXPECT_EQ(about.icon().pixmap(16, 16, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32),
              disabled.Image(MenuImageAbout));
    EXPECT_FALSE(language.icon().isNull());
    // On a screen of twice the density the icon shows the 32-pixel drawing, not an enlargement.
    EXPECT_EQ(start.icon().pixmap(QSize(16, 16), 2.0).toImage().convertToFormat(QImage::Format_ARGB32),
              images.Image2x(MenuImageStart));

    struct TCase {
        bool Checked;
        int GroupIndex;
        int Image;
    };
    // A negative group index acts like group 0 (10 unchecked, 11 checked), while groups 1 and 3
    // both use 12 and 13.
    for (const TCase& c :
         {TCase{false, 0, 10}, TCase{true, 0, 11}, TCase{true, -1, 11}, TCase{false, 1, 12}, TCase{true, 3, 13}})
        EXPECT_EQ(MenuCheckImageIndex(c.Checked, c.GroupIndex), c.Image) << c.Checked << " " << c.GroupIndex;
}

// A 40×8 bitmap with 8×8 cells yields 5 cells. Pixel (9,1) lands in cell 1 at (1,1). Add scales a
// 16×16 picture to the cell size and returns the new index; any index outside 0..Count−1 answers
// with a null image or icon.
TEST(ImageList, CutsCellsAddsPicturesAndAnswersOutsideWithNothing) {
    QImage bitmap(40, 8, QImage::Format_RGB32);
    bitmap.fill(QColor(128, 0, 128));
    bitmap.setPixel(9, 1, qRgb(1, 2, 3));
    TImageList list(8, 8);
    list.SetImagesBitmap(bitmap);
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(qAlpha(list.Image(1).pixel(0, 0)), 255); // no mask colour yet
    list.SetImagesBitmapMaskColor(QColor(128, 0, 128));
    EXPECT_EQ(qAlpha(list.Image(1).pixel(0, 0)), 0);
    EXPECT_EQ(list.Image(1).pixel(1, 1), qRgb(1, 2, 3));
    QImage flag(16, 16, QImage::Format_RGB32);
    flag.fill(Qt::red);
    EXPECT_EQ(list.Add(flag), 5);
    EXPECT_EQ(list.Image(5).size(), QSize(8, 8));
    EXPECT_TRUE(list.Image(6).isNull());
    EXPECT_TRUE(list.Image(-1).isNull());
    EXPECT_TRUE(list.Icon(99).isNull());
}

} // namespace
} // namespace kelvamor
