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
    Added.clear();
    Cells.clear();
}

void TImageList::Cut() {
    Cells.clear();
    if (!ImagesBitmapValue.isNull() && WidthValue > 0 && HeightValue > 0) {
        // The bitmap draws opaque, whatever its fourth bytes hold; the mask colour alone decides
        // what is transparent.
        const QImage bitmap = OpaqueImage(ImagesBitmapValue);
        const QRgb mask = MaskColorValue.isValid() ? (MaskColorValue.rgb() | 0xFF000000u) : 0;
        const int count = bitmap.width() / WidthValue;
        for (int i = 0; i < count; ++i) {
            QImage cell = bitmap.copy(i * WidthValue, 0, WidthValue, HeightValue).convertToFormat(QImage::Format_ARGB32);
            if (MaskColorValue.isValid()) {
                for (int y = 0; y < cell.height(); ++y) {
                    auto* line = reinterpret_cast<QRgb*>(cell.scanLine(y));
                    for (int x = 0; x < cell.width(); ++x)
                        if (line[x] == mask)
                            line[x] = 0;
                }
            }
            Cells.append(cell);
        }
    }
    Cells.append(Added);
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
    if (disabled) {
        const QPixmap grey = disabled->Pixmap(index);
        if (!grey.isNull())
            icon.addPixmap(grey, QIcon::Disabled);
    }
    return icon;
}

} // namespace kelvamor
