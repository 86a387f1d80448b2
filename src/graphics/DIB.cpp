/*
 * Holds an image as a device-independent bitmap: a bit count, a pixel layout and a 256-entry
 * colour table kept beside a QImage. Assign copies a QImage into the nearest supported layout,
 * while NewImage and SetSize make blank images. Pixel and SetPixel read and write raw values by
 * bit count, and ToImage and Draw give back an image with opaque colours. The stored table starts
 * as a grey ramp and is copied onto 1- and 8-bit images when they are made.
 */
#include "graphics/DIB.h"

#include "graphics/GraphicsError.h"

#include <QPainter>
#include <QRect>

#include <algorithm>
#include <string>

namespace kelvamor {

namespace {

QList<QRgb> GreyColorTable() {
    QList<QRgb> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = qRgb(i, i, i);
    return table;
}

// 4-bit layouts are held as Indexed8, one byte per pixel, which Pixel and SetPixel rely on. Throws
// for 16 bits with a layout other than 555 or 565, for any other listed count with a layout other
// than 888, and for any count not listed.
QImage::Format ImageFormatFor(int bitCount, const TDIBPixelFormat& format) {
    switch (bitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
    case 32:
        if (format != PixelFormat888)
            throw EInvalidGraphicOperation("PixelFormat неверный");
        if (bitCount == 1)
            return QImage::Format_Mono;
        if (bitCount == 24)
            return QImage::Format_RGB888;
        if (bitCount == 32)
            return QImage::Format_ARGB32;
        return QImage::Format_Indexed8;
    case 16:
        if (format == PixelFormat555)
            return QImage::Format_RGB555;
        if (format == PixelFormat565)
            return QImage::Format_RGB16;
        throw EInvalidGraphicOperation("PixelFormat неверный");
    default:
        throw EInvalidGraphicOperation("BitCount в неверных границах (" + std::to_string(bitCount) + ")");
    }
}

// The bit count and layout a QImage is copied at.
struct TSourceLayout {
    int BitCount;
    TDIBPixelFormat Format;
};

// Formats not listed, including every 32-bit one, are copied at 32 bits.
TSourceLayout LayoutOf(const QImage& image) {
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return {1, PixelFormat888};
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8:
        return {8, PixelFormat888};
    case QImage::Format_RGB16:
        return {16, PixelFormat565};
    case QImage::Format_RGB555:
    case QImage::Format_RGB444:
    case QImage::Format_ARGB4444_Premultiplied:
    case QImage::Format_ARGB8555_Premultiplied:
        return {16, PixelFormat555};
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGB666:
        return {24, PixelFormat888};
    default:
        return {32, PixelFormat888};
    }
}

// Takes the table by value and returns the changed copy.
QList<QRgb> Opaque(QList<QRgb> table) {
    for (QRgb& entry : table)
        entry |= 0xFF000000u;
    return table;
}

} // namespace

TDIB::TDIB() : ColorTableValue(GreyColorTable()) {}

// Self-assignment is skipped; otherwise every member is copied.
void TDIB::Assign(const TDIB& source) {
    if (&source != this)
        *this = source;
}

void TDIB::SetColorTable(const QList<QRgb>& table) {
    // The table is reset to grey first, so entries past the given table keep the ramp; at most 256
    // entries are taken. Only the stored table changes: the current image keeps its own until
    // NewImage or Assign sets one.
    ColorTableValue = GreyColorTable();
    for (qsizetype i = 0; i < table.size() && i < 256; ++i)
        ColorTableValue[i] = table[i] | 0xFF000000u;
}

void TDIB::Assign(const QImage& bitmap) {
    if (bitmap.isNull()) {
        ImageValue = QImage();
        BitCountValue = 0;
        return;
    }
    // The bitmap's colour table replaces the first entries of ours.
    const QList<QRgb> sourceTable = bitmap.colorTable();
    // Entries past the end of the source table keep their previous values.
    for (qsizetype i = 0; i < sourceTable.size() && i < 256; ++i)
        ColorTableValue[i] = sourceTable[i] | 0xFF000000u;

    const TSourceLayout layout = LayoutOf(bitmap);
    PixelFormatValue = layout.Format;
    const QImage::Format format = ImageFormatFor(layout.BitCount, layout.Format);

    QImage copy;
    // The bytes of these formats are copied straight across as indices, so a grey level of 100
    // becomes index 100, which is grey 100 in the reset table.
    if (bitmap.format() == QImage::Format_Grayscale8 || bitmap.format() == QImage::Format_Alpha8) {
        // The grey level (or alpha) is the index into a grey ramp.
        ColorTableValue = GreyColorTable();
        copy = QImage(bitmap.size(), QImage::Format_Indexed8);
        if (copy.isNull())
            throw EGraphicsError("DIB не может быть сделан");
        for (int y = 0; y < bitmap.height(); ++y)
            std::copy_n(bitmap.constScanLine(y), bitmap.width(), copy.scanLine(y));
    } else {
        copy = bitmap.convertToFormat(format);
    }
    if (copy.isNull())
        throw EGraphicsError("DIB не может быть сделан");
    // 1-bit images get the first two entries and 8-bit images all 256; the other layouts carry no
    // table.
    if (layout.BitCount == 1)
        copy.setColorTable(ColorTableValue.mid(0, 2));
    else if (layout.BitCount == 8)
        copy.setColorTable(ColorTableValue);
    ImageValue = copy;
    BitCountValue = layout.BitCount;
}

void TDIB::NewImage(int width, int height, int bitCount) {
    const QImage::Format format = ImageFormatFor(bitCount, PixelFormatValue);
    QImage image(width, height, format);
    if (image.isNull())
        throw EGraphicsError("DIB не может быть сделан");
    // A zero fill gives index 0 in indexed images and black in the others. The table gets 1 <<
    // bitCount entries: 2 for 1 bit, 16 for 4 and 256 for 8.
    image.fill(0);
    if (format == QImage::Format_Mono || format == QImage::Format_Indexed8)
        image.setColorTable(ColorTableValue.mid(0, 1 << bitCount));
    ImageValue = image;
    BitCountValue = bitCount;
}

void TDIB::SetSize(int width, int height, int bitCount) {
    if (width <= 0 || height <= 0) {
        ImageValue = QImage();
        BitCountValue = 0;
        return;
    }
    // The same size, bit count and format keep the existing pixels; any change replaces them with
    // a zero-filled image.
    if (width == Width() && height == Height() && bitCount == BitCountValue &&
        ImageFormatFor(bitCount, PixelFormatValue) == ImageValue.format())
        return;
    NewImage(width, height, bitCount);
}

std::uint32_t TDIB::Pixel(int x, int y) const {
    // An empty image or out-of-range coordinates give 0.
    if (Empty() || x < 0 || y < 0 || x >= Width() || y >= Height())
        return 0;
    const uchar* line = ImageValue.constScanLine(y);
    switch (BitCountValue) {
    case 1:
        // The most significant bit comes first: x 10 reads byte 1 at shift 5.
        return (line[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4:
        return line[x] & 0x0Fu;
    case 8:
        return line[x];
    case 16:
        return reinterpret_cast<const quint16*>(line)[x];
    case 24: {
        const uchar* pixel = line + 3 * x; // red, green, blue
        // RGB888 stores red first, so the result is 0xBBGGRR; pure red gives 0xFF.
        return pixel[0] | (std::uint32_t(pixel[1]) << 8) | (std::uint32_t(pixel[2]) << 16);
    }
    default:
        // A 32-bit pixel is the raw ARGB32 value 0xAARRGGBB.
        return reinterpret_cast<const quint32*>(line)[x];
    }
}

void TDIB::SetPixel(int x, int y, std::uint32_t value) {
    // Writes to an empty image or outside it are ignored.
    if (Empty() || x < 0 || y < 0 || x >= Width() || y >= Height())
        return;
    uchar* line = ImageValue.scanLine(y); // detaches a shared image
    switch (BitCountValue) {
    case 1: {
        const uchar bit = uchar(0x80u >> (x & 7));
        // Only this pixel's bit changes; the other bits in the byte are kept.
        line[x >> 3] = (value & 1u) ? uchar(line[x >> 3] | bit) : uchar(line[x >> 3] & ~bit);
        break;
    }
    case 4:
        line[x] = uchar(value & 0x0Fu);
        break;
    case 8:
        line[x] = uchar(value);
        break;
    case 16:
        reinterpret_cast<quint16*>(line)[x] = quint16(value);
        break;
    case 24: {
        uchar* pixel = line + 3 * x;
        pixel[0] = uchar(value);
        pixel[1] = uchar(value >> 8);
        pixel[2] = uchar(value >> 16);
        break;
    }
    default:
        reinterpret_cast<quint32*>(line)[x] = value;
        break;
    }
}

QImage TDIB::ToImage() const {
    if (Empty())
        return QImage();
    // 32-bit images lose their alpha through OpaqueImage.
    if (BitCountValue == 32)
        return OpaqueImage(ImageValue);
    if (ImageValue.colorCount() > 0) {
        // The copy shares its pixel data with ImageValue; only its colour table is replaced by
        // opaque entries.
        QImage image = ImageValue;
        image.setColorTable(Opaque(ImageValue.colorTable()));
        return image;
    }
    return ImageValue;
}

void TDIB::Draw(QPainter& painter, const QRect& rect) const {
    if (Empty())
        return;
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    // Drawing without smoothing keeps scaled pixels as hard blocks; the caller's hint is restored
    // afterwards.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect, ToImage());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

QImage OpaqueImage(const QImage& image) {
    if (image.isNull())
        return QImage();
    QImage source = image;
    // Other formats are converted to ARGB32 first, which unpremultiplies premultiplied ones.
    if (source.format() != QImage::Format_ARGB32 && source.format() != QImage::Format_RGB32)
        source = source.convertToFormat(QImage::Format_ARGB32);
    QImage result(source.size(), QImage::Format_RGB32);
    if (source.isNull() || result.isNull())
        throw EGraphicsError("DIB не может быть сделан");
    for (int y = 0; y < source.height(); ++y) {
        const auto* from = reinterpret_cast<const quint32*>(source.constScanLine(y));
        auto* to = reinterpret_cast<quint32*>(result.scanLine(y));
        for (int x = 0; x < source.width(); ++x)
            to[x] = from[x] | 0xFF000000u;
    }
    return result;
}

} // namespace kelvamor
