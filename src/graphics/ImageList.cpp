#include "graphics/ImageList.h"

#include "graphics/DIB.h"

namespace kelvamor {

void TImageList::SetSize(int width, int height) {
    if (width == WidthValue && height == HeightValue)
        return;
    WidthValue = width;
    HeightValue = height;
    Added.clear();
    Cut();
}

void TImageList::SetImagesBitmap(const QImage& bitmap) {
    ImagesBitmapValue = bitmap;
    Cut();
}

void TImageList::SetImagesBitmapMaskColor(const QColor& color) {
    MaskColorValue = color;
    Cut();
}

int TImageList::Add(const QImage& picture) {
    QImage cell = picture.convertToFormat(QImage::Format_ARGB32);
    if (cell.size() != QSize(WidthValue, HeightValue))
        cell = cell.scaled(WidthValue, HeightValue, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    Added.append(cell);
    Cells.append(cell);
    return int(Cells.size()) - 1;
}

void TImageList::Clear() {
    ImagesBitmapValue = QImage();
    ImagesBitmap2xValue = QImage();
    Added.clear();
    Cells.clear();
    Cells2x.clear();
}

namespace {

// The bitmap draws opaque, whatever its fourth bytes hold; the mask colour alone decides what is
// transparent.
QList<QImage> CutCells(const QImage& bitmap, int width, int height, const QColor& maskColor) {
    QList<QImage> cells;
    if (bitmap.isNull() || width <= 0 || height <= 0)
        return cells;
    const QImage opaque = OpaqueImage(bitmap);
    const QRgb mask = maskColor.isValid() ? (maskColor.rgb() | 0xFF000000u) : 0;
    const int count = opaque.width() / width;
    for (int i = 0; i < count; ++i) {
        QImage cell = opaque.copy(i * width, 0, width, height).convertToFormat(QImage::Format_ARGB32);
        if (maskColor.isValid()) {
            for (int y = 0; y < cell.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(cell.scanLine(y));
                for (int x = 0; x < cell.width(); ++x)
                    if (line[x] == mask)
                        line[x] = 0;
            }
        }
        cells.append(cell);
    }
    return cells;
}

QPixmap DoubleDensity(const QImage& image) {
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(2);
    return pixmap;
}

} // namespace

void TImageList::SetImagesBitmap2x(const QImage& bitmap, const QColor& maskColor) {
    ImagesBitmap2xValue = bitmap;
    MaskColor2xValue = maskColor;
    Cut();
}

void TImageList::Cut() {
    Cells = CutCells(ImagesBitmapValue, WidthValue, HeightValue, MaskColorValue);
    Cells.append(Added);
    Cells2x = CutCells(ImagesBitmap2xValue, 2 * WidthValue, 2 * HeightValue, MaskColor2xValue);
}

QImage TImageList::Image2x(int index) const {
    if (index < 0 || index >= Cells2x.size())
        return QImage();
    return Cells2x[index];
}

QImage TImageList::Image(int index) const {
    if (index < 0 || index >= Cells.size())
        return QImage();
    return Cells[index];
}

QPixmap TImageList::Pixmap(int index) const {
    const QImage image = Image(index);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

QIcon TImageList::Icon(int index, const TImageList* disabled) const {
    const QPixmap normal = Pixmap(index);
    if (normal.isNull())
        return QIcon();
    QIcon icon;
    icon.addPixmap(normal, QIcon::Normal);
    if (const QImage sharp = Image2x(index); !sharp.isNull())
        icon.addPixmap(DoubleDensity(sharp), QIcon::Normal);
    if (disabled) {
        const QPixmap grey = disabled->Pixmap(index);
        if (!grey.isNull())
            icon.addPixmap(grey, QIcon::Disabled);
        if (const QImage sharp = disabled->Image2x(index); !sharp.isNull())
            icon.addPixmap(DoubleDensity(sharp), QIcon::Disabled);
    }
    return icon;
}

} // namespace kelvamor
