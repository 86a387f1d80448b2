/*
 * Tests for TDIB and TDIBCanvas. They cover how each bit count stores and returns pixel values,
 * the raw byte layout, and reads and writes outside the image. They also cover pixel sharing
 * between copies until one is written, SetSize rules and refusals, and pixel format masks. Further
 * tests check taking over QImage formats, opaque drawing, and painting onto a DIB through a canvas
 * without touching a copy.
 */
#include "graphics/DIB.h"
#include "graphics/DIBCanvas.h"
#include "graphics/GraphicsError.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace kelvamor {
namespace {

// --- Pixel values: what a write stores, in the image's own bytes and colours ---

struct TPixelCase {
    // Bits per pixel passed to SetSize; Format only matters for the 16-bit cases, where it selects
    // 555 or 565.
    int BitCount;
    TDIBPixelFormat Format;
    // Written may carry bits beyond the pixel's width, and Read shows which bits were kept: 0x1B
    // written at 4 bits reads back as 0x0B.
    std::uint32_t Written;
    std::uint32_t Read; // what Pixel gives back
    QRgb Colour;        // what the image shows at that pixel (colour table for indexed images)
};

TEST(DIB, PixelValuesFollowTheBitCountsLayout) {
    const TPixelCase cases[] = {
        {1, PixelFormat888, 1, 1, qRgb(1, 1, 1)},
        {4, PixelFormat888, 0x1B, 0x0B, qRgb(11, 11, 11)}, // only the nibble is kept
        {8, PixelFormat888, 0x1C8, 0xC8, qRgb(200, 200, 200)},
        {16, PixelFormat555, 0x7C00, 0x7C00, qRgb(255, 0, 0)},
        {16, PixelFormat565, 0x07E0, 0x07E0, qRgb(0, 255, 0)},
        {24, PixelFormat888, 0x0000FF, 0x0000FF, qRgb(255, 0, 0)}, // red in the low byte
        {24, PixelFormat888, 0xFF0000, 0xFF0000, qRgb(0, 0, 255)},
        {32, PixelFormat888, 0x000000FF, 0x000000FF, qRgba(0, 0, 255, 0)},    // blue in the low byte
        {32, PixelFormat888, 0x80FF0000, 0x80FF0000, qRgba(255, 0, 0, 0x80)}, // alpha in the high byte
    };
    for (const TPixelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.BitCount << " bits, value " << std::hex << c.Written);
        TDIB dib;
        dib.SetPixelFormat(c.Format);
        dib.SetSize(9, 3, c.BitCount);
        ASSERT_EQ(dib.BitCount(), c.BitCount);
        // (8, 1) is the last column of a 9-wide image, and its neighbour at column 7 must stay
        // zero after the write.
        dib.SetPixel(8, 1, c.Written);
        EXPECT_EQ(dib.Pixel(8, 1), c.Read);
        EXPECT_EQ(dib.Pixel(7, 1), 0u);
        EXPECT_EQ(dib.Image().pixel(8, 1), c.Colour);
    }
}

TEST(DIB, StoredBytesMatchTheDeviceIndependentLayouts) {
    TDIB mono;
    mono.SetSize(16, 1, 1);
    mono.SetPixel(0, 0, 1);
    mono.SetPixel(9, 0, 1);
    // Pixel 9 lands in the second byte, one place after bit 7, which is bit 6, giving 0x40.
    EXPECT_EQ(mono.Image().constScanLine(0)[0], 0x80); // bit 7 is the leftmost pixel
    EXPECT_EQ(mono.Image().constScanLine(0)[1], 0x40);
    mono.SetPixel(0, 0, 0);
    EXPECT_EQ(mono.Image().constScanLine(0)[0], 0x00);

    TDIB rgb;
    rgb.SetSize(1, 1, 24);
    rgb.SetPixel(0, 0, 0x332211); // red 0x11, green 0x22, blue 0x33
    EXPECT_EQ(rgb.Image().pixel(0, 0), qRgb(0x11, 0x22, 0x33));

    TDIB argb;
    argb.SetSize(1, 1, 32);
    argb.SetPixel(0, 0, 0x44332211);
    const uchar* bytes = argb.Image().constScanLine(0);
    // The byte check runs only on little-endian hosts, where the value 0x44332211 lies in memory
    // as 11 22 33 44.
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        EXPECT_EQ(bytes[0], 0x11); // blue, green, red, fourth byte
        EXPECT_EQ(bytes[3], 0x44);
    }
}

TEST(DIB, OutsideTheImageReadsZeroAndWritesNothing) {
    TDIB dib;
    dib.SetSize(4, 3, 32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            dib.SetPixel(x, y, 0xFFFFFFFF);
    const QImage before = dib.Image();
    // Negative, just-past-the-edge and far-out coordinates: none may read anything but 0 or change
    // any pixel.
    const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {-1, 3}, {1000000, 1000000}};
    for (const auto& [x, y] : outside) {
        EXPECT_EQ(dib.Pixel(x, y), 0u) << x << "," << y;
        dib.SetPixel(x, y, 0x12345678);
    }
    EXPECT_EQ(dib.Image(), before);
    TDIB empty;
    EXPECT_EQ(empty.Pixel(0, 0), 0u);
    empty.SetPixel(0, 0, 1); // nothing to write to
    EXPECT_TRUE(empty.Empty());
}

// --- Sharing and sizes ---

TEST(DIB, CopiesShareThePixelsUntilOneChanges) {
    TDIB first;
    first.SetSize(8, 8, 32);
    first.SetPixel(1, 1, 0xFF102030);
    TDIB second;
    // After Assign both share one pixel buffer; the first SetPixel on second gives it its own
    // buffer and leaves first's value as it was.
    second.Assign(first);
    EXPECT_EQ(second.Image().constBits(), first.Image().constBits());
    EXPECT_EQ(second.Pixel(1, 1), 0xFF102030u);

    second.SetPixel(1, 1, 0xFF405060);
    EXPECT_NE(second.Image().constBits(), first.Image().constBits());
    EXPECT_EQ(first.Pixel(1, 1), 0xFF102030u);
    EXPECT_EQ(second.Pixel(1, 1), 0xFF405060u);

    TDIB third = first; // a plain copy shares too
    EXPECT_EQ(third.Image().constBits(), first.Image().constBits());
}

TEST(DIB, SetSize) {
    TDIB dib;
    EXPECT_TRUE(dib.Empty());
    dib.SetSize(5, 4, 8);
    EXPECT_EQ(dib.Width(), 5);
    EXPECT_EQ(dib.Height(), 4);
    EXPECT_EQ(dib.Image().colorCount(), 256);
    // A fresh 8-bit TDIB has a 256-entry grey table in which entry n is (n, n, n).
    EXPECT_EQ(dib.Image().color(17), qRgb(17, 17, 17)); // the grey table of a fresh TDIB
    dib.SetPixel(2, 2, 99);
    const uchar* bits = dib.Image().constBits();
    // The same width, height and bit count keep the existing image and its pixels; a different bit
    // count makes a new zeroed image.
    dib.SetSize(5, 4, 8); // unchanged: same pixels
    EXPECT_EQ(dib.Image().constBits(), bits);
    EXPECT_EQ(dib.Pixel(2, 2), 99u);
    dib.SetSize(5, 4, 4); // new image, zero pixels, 16-entry table
    EXPECT_EQ(dib.Pixel(2, 2), 0u);
    EXPECT_EQ(dib.Image().colorCount(), 16);

    // A zero or negative side leaves the DIB empty with width 0, even right after a valid size.
    for (const auto& [width, height] : {std::pair{0, 4}, std::pair{5, 0}, std::pair{-3, 4}}) {
        dib.SetSize(5, 4, 24);
        dib.SetSize(width, height, 24);
        EXPECT_TRUE(dib.Empty()) << width << "x" << height;
        EXPECT_EQ(dib.Width(), 0);
    }
}

TEST(DIB, UnknownBitCountsAndFormatsAreRefused) {
    TDIB dib;
    for (int bitCount : {0, 2, 5, 15, 33}) {
        try {
            dib.SetSize(2, 2, bitCount);
            ADD_FAILURE() << bitCount << " bits accepted";
        } catch (const EInvalidGraphicOperation& error) {
            // The message includes the refused bit count in parentheses.
            EXPECT_EQ(std::string(error.what()), "BitCount в неверных границах (" + std::to_string(bitCount) + ")");
        }
    }
    // PixelFormat888 refuses 16 bits and PixelFormat565 refuses 32, so the pixel format must suit
    // the bit count.
    dib.SetPixelFormat(PixelFormat888);
    EXPECT_THROW(dib.SetSize(2, 2, 16), EInvalidGraphicOperation);
    dib.SetPixelFormat(PixelFormat565);
    EXPECT_THROW(dib.SetSize(2, 2, 32), EInvalidGraphicOperation);
    EXPECT_NO_THROW(dib.SetSize(2, 2, 16));
}

TEST(DIB, PixelFormatMasksAndShifts) {
    // In 555 each component has five bits; in 565 green has six (mask 0x7E0) and red sits at the
    // top (0xF800).
    EXPECT_EQ(PixelFormat555.RedMask(), 0x7C00u);
    EXPECT_EQ(PixelFormat555.GreenMask(), 0x3E0u);
    EXPECT_EQ(PixelFormat555.BlueMask(), 0x1Fu);
    EXPECT_EQ(PixelFormat565.RedMask(), 0xF800u);
    EXPECT_EQ(PixelFormat565.GreenMask(), 0x7E0u);
    EXPECT_EQ(PixelFormat888.RedMask(), 0xFF0000u);
    EXPECT_EQ(PixelFormat565.GreenShiftIn(), 2);
    EXPECT_EQ(PixelFormat565.RedShiftOut(), 8);
    EXPECT_EQ(PixelFormat565.GreenShiftOut(), 3);
}

// --- Taking over a QImage ---

TEST(DIB, AssignKeepsBitCountIndexesAndTheFourthByte) {
    QImage argb(3, 2, QImage::Format_ARGB32);
    argb.fill(0);
    argb.setPixel(2, 1, qRgba(10, 20, 30, 0));
    argb.setPixel(0, 0, qRgba(255, 0, 0, 128));
    TDIB dib;
    dib.Assign(argb);
    EXPECT_EQ(dib.BitCount(), 32);
    // Alpha 0 does not clear the stored colour: components 10, 20, 30 are kept as 0x0A141E.
    EXPECT_EQ(dib.Pixel(2, 1), 0x000A141Eu); // colour kept under alpha 0
    EXPECT_EQ(dib.Pixel(0, 0), 0x80FF0000u);

    QImage indexed(4, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9)});
    indexed.fill(0);
    indexed.setPixel(3, 0, 2);
    // An indexed image keeps its indexes and its colour table, so Pixel returns index 2 while
    // Image shows that table entry's colour.
    dib.Assign(indexed);
    EXPECT_EQ(dib.BitCount(), 8);
    EXPECT_EQ(dib.Pixel(3, 0), 2u);
    EXPECT_EQ(dib.ColorTable()[2], qRgb(7, 8, 9));
    EXPECT_EQ(dib.Image().pixel(3, 0), qRgb(7, 8, 9));

    QImage mono(10, 1, QImage::Format_MonoLSB);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(0);
    mono.setPixel(9, 0, 1);
    // For MonoLSB input, pixel 9 reads back as 1 and pixel 8 as 0, so bits are read by pixel
    // position and not by byte bit order.
    dib.Assign(mono);
    EXPECT_EQ(dib.BitCount(), 1);
    EXPECT_EQ(dib.Pixel(9, 0), 1u);
    EXPECT_EQ(dib.Pixel(8, 0), 0u);

    QImage rgb555(2, 1, QImage::Format_RGB555);
    rgb555.fill(QColor(255, 0, 0));
    // Full red in 555 fills the five red bits: 0x7C00.
    dib.Assign(rgb555);
    EXPECT_EQ(dib.BitCount(), 16);
    EXPECT_EQ(dib.PixelFormat(), PixelFormat555);
    EXPECT_EQ(dib.Pixel(1, 0), 0x7C00u);

    QImage rgb888(2, 1, QImage::Format_RGB888);
    rgb888.fill(QColor(1, 2, 3));
    dib.Assign(rgb888);
    EXPECT_EQ(dib.BitCount(), 24);
    // 24-bit pixels read back with red in the low byte: (1, 2, 3) gives 0x030201.
    EXPECT_EQ(dib.Pixel(0, 0), 0x030201u);

    dib.Assign(QImage());
    EXPECT_TRUE(dib.Empty());
}

TEST(DIB, DrawShowsEveryPixelOpaqueWhateverItsFourthByte) {
    TDIB dib;
    dib.SetSize(2, 1, 32);
    dib.SetPixel(0, 0, 0x0000FF00); // green, fourth byte 0
    dib.SetPixel(1, 0, 0x7F0000FF); // blue, fourth byte 127
    QImage target(4, 2, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    // A 2 by 1 DIB is drawn into a 4 by 2 target, so each source pixel covers a 2 by 2 block, and
    // both pixels show at full strength on white whatever their fourth byte.
    dib.Draw(painter, target.rect());
    painter.end();
    EXPECT_EQ(target.pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_EQ(target.pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(target.pixel(3, 0), qRgb(0, 0, 255));

    TDIB empty;
    QImage untouched(2, 2, QImage::Format_RGB32);
    untouched.fill(Qt::white);
    QPainter second(&untouched);
    // An empty DIB draws nothing, so the target stays white.
    empty.Draw(second, untouched.rect());
    second.end();
    EXPECT_EQ(untouched.pixel(1, 1), qRgb(255, 255, 255));
}

TEST(DIB, CanvasDrawsOnItsOwnPixelsAtEveryBitCount) {
    const std::pair<int, std::uint32_t> cases[] = {{1, 1},       {4, 15},        {8, 255},
                                                   {16, 0xFFFF}, {24, 0xFFFFFF}, {32, 0xFFFFFFFF}};
    for (const auto& [bitCount, white] : cases) {
        SCOPED_TRACE(bitCount);
        TDIB dib;
        // 16 bits needs PixelFormat565; every other bit count here uses 888.
        dib.SetPixelFormat(bitCount == 16 ? PixelFormat565 : PixelFormat888);
        dib.SetSize(6, 4, bitCount);
        // copy shares the pixels before painting, and must still read zero afterwards while dib
        // changes.
        TDIB copy = dib;
        {
            // The canvas is destroyed at the end of this block, before Pixel reads the result.
            TDIBCanvas canvas(dib);
            canvas.Painter().fillRect(QRect(2, 1, 3, 2), QColor(255, 255, 255));
        }
        // White is the lightest entry of the grey tables and every bit set elsewhere.
        EXPECT_EQ(dib.Pixel(3, 2), white);
        EXPECT_EQ(dib.Pixel(2, 1), white);
        EXPECT_EQ(dib.Pixel(1, 2), 0u); // outside the rectangle untouched
        EXPECT_EQ(dib.Pixel(5, 0), 0u);
        EXPECT_EQ(copy.Pixel(3, 2), 0u); // the copy kept its pixels
    }
    // A canvas on an empty DIB has no active painter.
    TDIB empty;
    TDIBCanvas canvas(empty);
    EXPECT_FALSE(canvas.Painter().isActive());
}

} // namespace
} // namespace kelvamor
