#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>

namespace kelvamor {

// A list of equally sized pictures cut from one bitmap, left to right, in cells of the list's
// width and height. Pixels of exactly the mask colour become transparent. Menus, the folder tree
// and the language menu take their pictures from such lists by index.
class TImageList {
public:
    TImageList() = default;
    TImageList(int width, int height) : WidthValue(width), HeightValue(height) {}

    int Width() const { return WidthValue; }
    int Height() const { return HeightValue; }
    // Changing the size drops the added pictures and cuts the bitmap again.
    void SetSize(int width, int height);

    // The bitmap the cells come from; a strip narrower than one cell gives no cells.
    const QImage& ImagesBitmap() const { return ImagesBitmapValue; }
    void SetImagesBitmap(const QImage& bitmap);
    // An invalid colour means no transparent colour.
    QColor ImagesBitmapMaskColor() const { return MaskColorValue; }
    void SetImagesBitmapMaskColor(const QColor& color);

    // The same pictures drawn for screens of twice the pixel density: a bitmap of cells twice as
    // wide and high, with its own mask colour. Icons carry them beside the normal pictures.
    void SetImagesBitmap2x(const QImage& bitmap, const QColor& maskColor);

    // Appends one picture (scaled to the cell size when it differs) after the cut cells, with its
    // double-density picture when one is given (scaled to twice the cell size when it differs).
    int Add(const QImage& picture, const QImage& picture2x = QImage());
    void Clear();

    int Count() const { return int(Cells.size()); }
    // The cell as a 32-bit image with alpha (transparent where the mask colour was); a null image
    // for an index outside the list.
    QImage Image(int index) const;
    QPixmap Pixmap(int index) const;
    // The cell of the double-density bitmap; a null image where there is none.
    QImage Image2x(int index) const;
    // The picture for the normal state, and when given, the picture of `disabled` at the same index
    // for the disabled state, each with its double-density picture where there is one: for screens
    // of twice the density, and for pictures shown larger than the cell on any screen (menus at
    // large font sizes), which then draw it scaled down instead of the cell scaled up. A null icon
    // for an index outside the list.
    QIcon Icon(int index, const TImageList* disabled = nullptr) const;

private:
    void Cut();

    int WidthValue = 16;
    int HeightValue = 16;
    QImage ImagesBitmapValue;
    QColor MaskColorValue;
    QList<QImage> Cells;
    QList<QImage> Added;
    QList<QImage> Added2x; // null where an added picture has none
    QImage ImagesBitmap2xValue;
    QColor MaskColor2xValue;
    QList<QImage> Cells2x;
};

} // namespace kelvamor
