#pragma once

#include <QByteArray>
#include <QImage>

namespace kelvamor {

// Reads a BMP file from memory. 32-bit files (BI_RGB, or BI_BITFIELDS with one byte per colour
// mask) keep their fourth byte as the alpha of a Format_ARGB32 image, unpremultiplied; other BMP
// files go through Qt's own reader. Every size and offset is checked against the data; anything
// that does not fit throws EGraphicsError "Bitmap image is not valid".
QImage ReadBitmapFile(const QByteArray& bytes);

// Writes an image as a 32-bit BMP file: a 40-byte header with BI_BITFIELDS, the masks 0xFF0000,
// 0xFF00 and 0xFF, bottom-up rows, and the alpha (unpremultiplied) in every pixel's fourth byte.
QByteArray WriteBitmapFile(const QImage& image);

// The largest width or height ReadBitmapFile accepts.
inline constexpr int MaxBitmapSide = 16384;

} // namespace kelvamor
