/*
 * Tests for the bitmap file reader and writer. They check the writer's header fields and bottom-up
 * 32-bit layout, and that a written file reads back with alpha. Top-down and plain 32-bit files
 * must read correctly, and damaged headers must be refused with EGraphicsError. Randomly mangled
 * headers must give either an image within MaxBitmapSide or that error, and other bit counts go
 * through Qt's reader. Sample builds the 5 by 3 image most tests write.
 */
#include "graphics/BitmapFile.h"
#include "graphics/GraphicsError.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QtEndian>

#include <random>

namespace kelvamor {
namespace {

QImage Sample() {
    // Alpha varies by both column and row, so a read that dropped or reordered the fourth byte
    // fails the comparisons; pixel (4, 2), for example, has alpha 4 * 60 + 2 = 242.
    QImage image(5, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, qRgba(x * 50, y * 100, 7, (x * 60 + y) & 255));
    return image;
}

TEST(BitmapFile, WrittenFileHasTheStripLayoutAndReadsBackWithAlpha) {
    const QImage image = Sample();
    const QByteArray bytes = WriteBitmapFile(image);
    // The file size is a 14-byte file header, a 40-byte info header, three 4-byte masks and 4
    // bytes per pixel: 14 + 40 + 12 + 60 = 126 bytes, with pixels starting at offset 66.
    ASSERT_EQ(bytes.size(), 14 + 40 + 12 + 5 * 3 * 4);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 10), 66u); // pixel offset
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 22), 3);    // bottom-up
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 28), 32u); // bits per pixel
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 30), 3u);  // BI_BITFIELDS
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 54), 0xFF0000u);
    // The first stored row is the bottom one: pixel (0, 2) as blue, green, red, alpha.
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 66), image.pixel(0, 2));

    const QImage read = ReadBitmapFile(bytes);
    ASSERT_EQ(read.format(), QImage::Format_ARGB32);
    EXPECT_EQ(read, image);
}

TEST(BitmapFile, TopDownAndPlainThirtyTwoBitFilesKeepTheirFourthByte) {
    QByteArray bytes = WriteBitmapFile(Sample());
    // With a negative height the first stored row is the top one, so the bottom row written first
    // now reads as row 0.
    qToLittleEndian<qint32>(-3, bytes.data() + 22); // top-down: rows in reading order
    qToLittleEndian<quint32>(0, bytes.data() + 30); // BI_RGB, masks ignored
    const QImage read = ReadBitmapFile(bytes);
    EXPECT_EQ(read.pixel(0, 0), Sample().pixel(0, 2));
    EXPECT_EQ(qAlpha(read.pixel(4, 2)), qAlpha(Sample().pixel(4, 0)));
}

TEST(BitmapFile, DamagedFilesAreRefused) {
    const QByteArray good = WriteBitmapFile(Sample());
    struct TCase {
        const char* Name;
        QByteArray Bytes;
    };
    // patched copies the good file and replaces one little-endian 32-bit field. Offsets 10, 14, 18
    // and 22 hold the pixel offset, info header size, width and height.
    auto patched = [&good](int offset, qint32 value) {
        QByteArray bytes = good;
        qToLittleEndian<qint32>(value, bytes.data() + offset);
        return bytes;
    };
    const TCase cases[] = {
        {"empty", QByteArray()},
        {"no signature", QByteArray("XM") + good.mid(2)},
        {"header only", good.left(54)},
        {"pixels cut short", good.left(good.size() - 1)},
        {"zero width", patched(18, 0)},
        {"negative width", patched(18, -5)},
        {"zero height", patched(22, 0)},
        {"huge width", patched(18, 1 << 30)},
        {"huge height", patched(22, -(1 << 30))},
        {"most negative height", patched(22, INT32_MIN)},
        {"pixels beyond the end", patched(10, 1 << 30)},
        {"pixels inside the header", patched(10, 20)},
        {"small header", patched(14, 12)},
        {"two planes",
         [&] {
             QByteArray b = good;
             qToLittleEndian<quint16>(2, b.data() + 26);
             return b;
         }()},
    };
    for (const TCase& c : cases)
        EXPECT_THROW(ReadBitmapFile(c.Bytes), EGraphicsError) << c.Name;
}

TEST(BitmapFile, MangledFilesEitherReadOrThrow) {
    // Random header bytes and lengths: every answer is an image within the limits or the error.
    const QByteArray good = WriteBitmapFile(Sample());
    // A fixed seed makes the 3000 rounds produce the same inputs on every run.
    std::mt19937 random(20261213);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = good;
        const int changes = 1 + int(random() % 4);
        for (int i = 0; i < changes; ++i)
            bytes[int(random() % 70)] = char(random() % 256);
        if (round % 3 == 0)
            bytes.truncate(int(random() % bytes.size()));
        try {
            const QImage image = ReadBitmapFile(bytes);
            EXPECT_FALSE(image.isNull());
            EXPECT_LE(image.width(), MaxBitmapSide);
            EXPECT_LE(image.height(), MaxBitmapSide);
        } catch (const EGraphicsError&) {
        }
    }
}

TEST(BitmapFile, OtherBitCountsGoThroughQtsReader) {
    QImage rgb(4, 2, QImage::Format_RGB888);
    rgb.fill(QColor(10, 20, 30));
    QByteArray bytes;
    {
        // The buffer goes out of scope at the end of this block, before bytes is read.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(rgb.save(&buffer, "BMP"));
    }
    // A 24-bit file from Qt's BMP writer must come back at the same size and colour.
    const QImage read = ReadBitmapFile(bytes);
    EXPECT_EQ(read.size(), QSize(4, 2));
    EXPECT_EQ(read.pixel(3, 1), qRgb(10, 20, 30));
}

} // namespace
} // namespace kelvamor
