#pragma once

#include "graphics/DIBPixelFormat.h"

#include <QImage>
#include <QList>
#include <QRgb>

#include <cstdint>

class QPainter;
class QRect;

namespace kelvamor {

// A device-independent bitmap of 1, 4, 8, 16, 24 or 32 bits per pixel whose pixels can be read and
// written one by one. The pixels live in a QImage, shared between copies of a TDIB until one of them
// changes. Every empty TDIB shares one empty image.
//
// Pixel values (x from the left, y = 0 the top row):
//   1, 4, 8 bits: the colour-table index;
//   16 bits: the 16-bit word (5-5-5 or 5-6-5, red in the highest bits);
//   24 bits: red + green * 256 + blue * 65536 (red in the low byte);
//   32 bits: the word as stored, blue in the low byte, then green, red, and the fourth byte
//            (alpha, or whatever the owner keeps there) in the high byte.
// A 4-bit image is kept as an 8-bit QImage whose values never exceed 15.
class TDIB {
public:
    TDIB();

    // Nothing (a null image) makes it empty; another TDIB shares its image; a QImage is copied at
    // its own bit count (indexed images keep their indexes and colour table, 32-bit images their
    // fourth byte unchanged).
    void Assign(const TDIB& source);
    void Assign(const QImage& bitmap);

    bool Empty() const { return BitCountValue == 0; }
    int Width() const { return ImageValue.width(); }
    int Height() const { return ImageValue.height(); }
    int BitCount() const { return BitCountValue; }

    // Outside the image a read gives 0 and a write does nothing. A write first makes the pixels
    // this TDIB's own.
    std::uint32_t Pixel(int x, int y) const;
    void SetPixel(int x, int y, std::uint32_t value);

    // Width or height not above 0 makes the TDIB empty; an unchanged size, bit count and pixel
    // format does nothing; otherwise a new image of zero pixels is made with the colour table and
    // pixel format below. Throws EInvalidGraphicOperation for an unknown bit count or format.
    void SetSize(int width, int height, int bitCount);

    // Applied to the next image that SetSize creates. The colour table always holds 256 entries.
    const TDIBPixelFormat& PixelFormat() const { return PixelFormatValue; }
    void SetPixelFormat(const TDIBPixelFormat& format) { PixelFormatValue = format; }
    const QList<QRgb>& ColorTable() const { return ColorTableValue; }
    void SetColorTable(const QList<QRgb>& table);

    // Stretches the whole image to the rectangle without smoothing. The fourth byte of 32-bit pixels
    // plays no part: every pixel is drawn opaque. An empty TDIB draws nothing.
    void Draw(QPainter& painter, const QRect& rect) const;
    // Drawing on the pixels with a QPainter: TDIBCanvas (DIBCanvas.h).

    // The image as Draw shows it (opaque 32 bits, or indexed with the colour table); null when empty.
    QImage ToImage() const;

    // The image that holds the pixels, for reading and for tests of the sharing.
    const QImage& Image() const { return ImageValue; }

private:
    friend class TDIBCanvas;
    void NewImage(int width, int height, int bitCount);

    QImage ImageValue;
    int BitCountValue = 0;
    TDIBPixelFormat PixelFormatValue;
    QList<QRgb> ColorTableValue;
};

// An opaque 32-bit copy of any image: the fourth byte of 32-bit pixels is ignored (set to 255),
// premultiplied pixels are first un-premultiplied, every other format converted.
QImage OpaqueImage(const QImage& image);

} // namespace kelvamor
