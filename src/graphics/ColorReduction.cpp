/*
 * Converts images to 8-bit indexed ones. It picks or builds a palette, wraps it in a
 * TFastColorLookup, and runs a dither engine over each row, which writes palette indices into the
 * result.
 */
#include "graphics/ColorReduction.h"

#include "graphics/ColorQuantizer.h"
#include "graphics/DIB.h"
#include "graphics/DitherEngine.h"
#include "graphics/GraphicsError.h"

#include <memory>

namespace kelvamor {

TPalette CreateOptimizedPalette(const QImage& bitmap) {
    const TPalette& defaults = DefaultPalette();
    // Starts all black, so slots the quantizer leaves unfilled stay black.
    TPalette palette(256, qRgb(0, 0, 0));
    for (int i = 0; i < 10; ++i) {
        palette[i] = defaults[i];
        palette[246 + i] = defaults[10 + i];
    }
    // The 236 leaves fill the slots between the 20 fixed colours, and alpha is forced opaque when
    // they are copied.
    TColorQuantizer quantizer(236, 8);
    quantizer.ProcessImage(bitmap);
    const QList<QRgb> colors = quantizer.ColorTable();
    for (qsizetype i = 0; i < colors.size() && i < 236; ++i)
        palette[10 + i] = colors[i] | 0xFF000000u;
    return palette;
}

QImage ReduceColors(const QImage& bitmap, int paletteMode, int ditherMode) {
    QImage result(bitmap.size(), QImage::Format_Indexed8);
    // A null bitmap yields a null result; a null result at any other point means the allocation
    // failed, which throws.
    if (bitmap.isNull())
        return result;
    if (result.isNull())
        throw EGraphicsError("DIB не может быть сделан");
    const QImage source = OpaqueImage(bitmap);

    const TPalette palette = paletteMode == 0 ? DefaultPalette() : CreateOptimizedPalette(source);
    result.setColorTable(palette);
    TFastColorLookup lookup(palette);
    if (lookup.Count() == 0)
        return result;

    const int width = source.width();
    std::unique_ptr<TDitherEngine> engine;
    if (ditherMode == 1)
        engine = std::make_unique<TFloydSteinbergEngine>(width, lookup);
    else
        engine = std::make_unique<TDitherEngine>(width, lookup);

    for (int y = 0; y < source.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        uchar* to = result.scanLine(y);
        int red = 0, green = 0, blue = 0;
        // The engine picks each column and ends the row by returning one outside 0 to width - 1;
        // NextLine then moves it on to the next row.
        for (int x = engine->Column(); x >= 0 && x < width; x = engine->Column())
            to[x] = uchar(engine->Dither(qRed(from[x]), qGreen(from[x]), qBlue(from[x]), red, green, blue));
        engine->NextLine();
    }
    return result;
}

QImage ReduceToDisplay(const QImage& bitmap, int colorDepth) {
    // Example: a depth of 8 or 16 gives mode 1 for both; a depth of 4 gives 0.
    const int mode = colorDepth >= 8 ? 1 : 0;
    return ReduceColors(bitmap, mode, mode);
}

} // namespace kelvamor
