#include "graphics/DIBCanvas.h"

#include "graphics/ColorLookup.h"
#include "graphics/DIB.h"

#include <QHash>

namespace kelvamor {

TDIBCanvas::TDIBCanvas(TDIB& dib) : Target(dib) {
    if (dib.Empty())
        return;
    if (dib.BitCount() <= 8) {
        Work = dib.ToImage().convertToFormat(QImage::Format_RGB32);
        PainterValue.begin(&Work);
    } else {
        PainterValue.begin(&dib.ImageValue); // detaches a shared image
    }
}

TDIBCanvas::~TDIBCanvas() {
    if (PainterValue.isActive())
        PainterValue.end();
    if (Work.isNull())
        return;
    // A colour of the table keeps its own entry (the fast lookup alone would give the first entry
    // of its 15-bit cell); any other colour takes the nearest entry.
    const QList<QRgb> table = Target.ImageValue.colorTable();
    QHash<QRgb, int> exact;
    for (int i = int(table.size()) - 1; i >= 0; --i)
        exact.insert(table[i] | 0xFF000000u, i);
    TFastColorLookup lookup(table);
    int red = 0, green = 0, blue = 0;
    for (int y = 0; y < Work.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(Work.constScanLine(y));
        for (int x = 0; x < Work.width(); ++x) {
            const auto found = exact.constFind(line[x] | 0xFF000000u);
            const int index = found != exact.constEnd()
                                  ? *found
                                  : lookup.Lookup(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), red, green, blue);
            if (std::uint32_t(index) != Target.Pixel(x, y))
                Target.SetPixel(x, y, std::uint32_t(index));
        }
    }
}

} // namespace kelvamor
