/*
 * Reads and writes BMP files held in memory. ReadBitmapFile reads the file and info headers
 * through U32 and U16, which throw on any read past the data. It unpacks 32-bit files whose
 * channels each fill a whole byte itself, so their fourth byte survives as alpha, and hands every
 * other layout to Qt through ReadWithQt. WriteBitmapFile emits exactly the layout that this 32-bit
 * path reads back: a BI_BITFIELDS header whose three masks follow the 40-byte info header.
 */
#include "graphics/BitmapFile.h"

#include "graphics/GraphicsError.h"

#include <QtEndian>

#include <cstdint>
#include <cstdlib>

namespace kelvamor {

namespace {

constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_BITFIELDS = 3;
constexpr qsizetype FileHeaderSize = 14;
constexpr qsizetype InfoHeaderSize = 40;

[[noreturn]] void NotValid() {
    throw EGraphicsError("Bitmap image is not valid");
}

// The bounds test runs before the pointer is formed, so a truncated header throws instead of
// reading past the array; U16 below works the same way.
std::uint32_t U32(const QByteArray& bytes, qsizetype offset) {
    if (offset < 0 || offset + 4 > bytes.size())
        NotValid();
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

std::uint16_t U16(const QByteArray& bytes, qsizetype offset) {
    if (offset < 0 || offset + 2 > bytes.size())
        NotValid();
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

// The shift of a mask that covers exactly one whole byte, or -1.
int ByteShift(std::uint32_t mask) {
    // Example: 0xFF00 matches at shift 8; 0xFF80 or 0x0F match no shift and give -1.
    for (int shift = 0; shift <= 24; shift += 8)
        if (mask == (0xFFu << shift))
            return shift;
    return -1;
}

QImage ReadWithQt(const QByteArray& bytes) {
    QImage image = QImage::fromData(bytes, "BMP");
    if (image.isNull())
        NotValid();
    return image;
}

} // namespace

QImage ReadBitmapFile(const QByteArray& bytes) {
    // The 54-byte minimum covers both headers, so the fixed-offset reads that follow cannot fail
    // on a short file.
    if (bytes.size() < FileHeaderSize + InfoHeaderSize || bytes[0] != 'B' || bytes[1] != 'M')
        NotValid();
    const std::uint32_t pixelOffset = U32(bytes, 10);
    const std::uint32_t headerSize = U32(bytes, FileHeaderSize);
    const std::int32_t width = std::int32_t(U32(bytes, FileHeaderSize + 4));
    const std::int32_t height = std::int32_t(U32(bytes, FileHeaderSize + 8));
    const std::uint16_t planes = U16(bytes, FileHeaderSize + 12);
    const std::uint16_t bitCount = U16(bytes, FileHeaderSize + 14);
    const std::uint32_t compression = U32(bytes, FileHeaderSize + 16);
    if (headerSize < InfoHeaderSize || headerSize > 1024 || planes != 1)
        NotValid();
    if (bitCount != 32)
        return ReadWithQt(bytes);
    // INT32_MIN is rejected because std::abs cannot negate it; a negative height marks top-down
    // rows. With both sides at most MaxBitmapSide, rowSize * rows below stays under 2^30.
    if (width <= 0 || height == 0 || height == INT32_MIN || width > MaxBitmapSide || std::abs(height) > MaxBitmapSide)
        NotValid();

    int redShift = 16, greenShift = 8, blueShift = 0;
    if (compression == BI_BITFIELDS) {
        // The masks follow the 40-byte header (they are part of the larger headers).
        const qsizetype masks = FileHeaderSize + InfoHeaderSize;
        redShift = ByteShift(U32(bytes, masks));
        greenShift = ByteShift(U32(bytes, masks + 4));
        blueShift = ByteShift(U32(bytes, masks + 8));
        // Masks that miss whole bytes, or two channels sharing one byte, go to Qt's reader
        // instead.
        if (redShift < 0 || greenShift < 0 || blueShift < 0 || redShift == greenShift || redShift == blueShift ||
            greenShift == blueShift)
            return ReadWithQt(bytes);
    } else if (compression != BI_RGB) {
        return ReadWithQt(bytes);
    }
    // The four byte shifts 0, 8, 16 and 24 sum to 48, so taking away three distinct ones leaves
    // the fourth: red 16, green 8 and blue 0 give alpha 24.
    const int alphaShift = 48 - redShift - greenShift - blueShift; // the byte no mask covers

    const int rows = std::abs(height);
    // Four bytes per pixel keeps every row a multiple of four bytes, so rows carry no padding;
    // width 3 gives 12-byte rows.
    const qsizetype rowSize = qsizetype(width) * 4;
    // The pixel data must start after both headers, and every row must fit between that offset and
    // the end of the data.
    if (pixelOffset < FileHeaderSize + headerSize || qsizetype(pixelOffset) > bytes.size() ||
        rowSize * rows > bytes.size() - qsizetype(pixelOffset))
        NotValid();

    QImage image(width, rows, QImage::Format_ARGB32);
    if (image.isNull())
        NotValid();
    const bool bottomUp = height > 0;
    for (int y = 0; y < rows; ++y) {
        // For bottom-up files, image row 0 comes from the last stored row: with 10 rows, y 0 reads
        // stored row 9.
        const char* from = bytes.constData() + pixelOffset + rowSize * (bottomUp ? rows - 1 - y : y);
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = qFromLittleEndian<quint32>(from + 4 * x);
            to[x] = qRgba(int((pixel >> redShift) & 0xFF), int((pixel >> greenShift) & 0xFF),
                          int((pixel >> blueShift) & 0xFF), int((pixel >> alphaShift) & 0xFF));
        }
    }
    return image;
}

QByteArray WriteBitmapFile(const QImage& image) {
    // Converting to ARGB32 gives unpremultiplied pixels; a null image converts to a null one,
    // giving a file of headers only with zero width and height.
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    // The 12 extra bytes hold the three colour masks.
    const qsizetype infoSize = InfoHeaderSize + 12;
    const qsizetype pixelSize = qsizetype(pixels.width()) * pixels.height() * 4;
    QByteArray bytes(FileHeaderSize + infoSize + pixelSize, '\0');
    char* data = bytes.data();
    // Both helpers write little-endian at a byte offset into the zero-filled buffer, so every
    // field not written stays zero.
    auto put32 = [data](qsizetype offset, std::uint32_t value) { qToLittleEndian<quint32>(value, data + offset); };
    auto put16 = [data](qsizetype offset, std::uint16_t value) { qToLittleEndian<quint16>(value, data + offset); };
    data[0] = 'B';
    data[1] = 'M';
    put32(2, std::uint32_t(bytes.size()));
    put32(10, std::uint32_t(FileHeaderSize + infoSize));
    put32(14, InfoHeaderSize);
    put32(18, std::uint32_t(pixels.width()));
    put32(22, std::uint32_t(pixels.height()));
    put16(26, 1);
    put16(28, 32);
    put32(30, BI_BITFIELDS);
    put32(34, std::uint32_t(pixelSize));
    put32(38, 2835); // 72 dpi
    put32(42, 2835);
    // The masks sit at 54, just after the 40-byte header, which is where ReadBitmapFile looks for
    // them.
    put32(54, 0xFF0000);
    put32(58, 0xFF00);
    put32(62, 0xFF);
    qsizetype offset = FileHeaderSize + infoSize;
    // Rows are written from the bottom image row up. An ARGB32 value 0xAARRGGBB stored
    // little-endian gives the bytes blue, green, red, alpha, which matches the masks.
    for (int y = pixels.height() - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x, offset += 4)
            put32(offset, line[x]);
    }
    return bytes;
}

} // namespace kelvamor
