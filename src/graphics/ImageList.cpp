#include "graphics/ImageList.h"

#include "graphics/DIB.h"

#include <algorithm>

namespace kelvamor {

void TImageList::SetSize(int width, int height) {
    if (width == WidthValue && height == HeightValue)
        return;
    WidthValue = width;
    HeightValue = height;
    Added.clear();
    Added2x.clear();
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

int TImageList::Add(const QImage& picture, const QImage& picture2x) {
    QImage cell = picture.convertToFormat(QImage::Format_ARGB32);
    if (cell.size() != QSize(WidthValue, HeightValue))
        cell = cell.scaled(WidthValue, HeightValue, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage cell2x;
    if (!picture2x.isNull()) {
        cell2x = picture2x.convertToFormat(QImage::Format_ARGB32);
        if (cell2x.size() != QSize(2 * WidthValue, 2 * HeightValue))
            cell2x = cell2x.scaled(2 * WidthValue, 2 * HeightValue, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // A file named "...@2x" comes with a density of 2 already; the list keeps plain pixels.
        cell2x.setDevicePixelRatio(1);
    }
    Added.append(cell);
    Added2x.append(cell2x);
    Cells.append(cell);
    // The double-density cells keep the indexes of the normal ones.
    while (Cells2x.size() < Cells.size() - 1)
        Cells2x.append(QImage());
    Cells2x.append(cell2x);
    return int(Cells.size()) - 1;
}

void TImageList::Clear() {
    ImagesBitmapValue = QImage();
    ImagesBitmap2xValue = QImage();
    Added.clear();
    Added2x.clear();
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
    // Added pictures follow the cut cells in both lists, at the same indexes.
    const qsizetype cutCount = Cells.size() - Added.size();
    Cells2x.resize(std::min(Cells2x.size(), cutCount));
    while (Cells2x.size() < cutCount)
        Cells2x.append(QImage());
    Cells2x.append(Added2x);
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
    // Both densities of a picture for a state: an icon picks among the pictures of the screen's
    // density first and never scales one up, so the large picture is also given at density 1.
    const auto add = [&icon](const QPixmap& picture, const QImage& sharp, QIcon::Mode mode) {
        icon.addPixmap(picture, mode);
        if (!sharp.isNull()) {
            icon.addPixmap(DoubleDensity(sharp), mode);
            QPixmap large = QPixmap::fromImage(sharp);
            large.setDevicePixelRatio(1);
            icon.addPixmap(large, mode);
        }
    };
    add(normal, Image2x(index), QIcon::Normal);
    if (disabled) {
        const QPixmap grey = disabled->Pixmap(index);
        if (!grey.isNull())
            add(grey, disabled->Image2x(index), QIcon::Disabled);
    }
    return icon;
}

} // namespace kelvamor
