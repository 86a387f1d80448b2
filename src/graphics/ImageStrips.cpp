/*
 * Loads 32-bit picture strips from the resources under ":/DATA/", blends them over a background
 * colour, optionally greys them first, and draws them into opaque bitmaps that image lists cut
 * into menu and file pictures, with an "@2x" strip beside them where one exists. Depths of 8 bits
 * or fewer pass through ReduceToDisplay. The menu check and radio indexes live in one module-wide
 * value that AssignImages sets and MenuCheckImageIndex reads.
 */
#include "graphics/ImageStrips.h"

#include "graphics/BitmapFile.h"
#include "graphics/ColorLookup.h"
#include "graphics/ColorReduction.h"
#include "graphics/GraphicsError.h"
#include "graphics/ImageList.h"

#include <QAction>
#include <QFile>
#include <QPainter>

namespace kelvamor {

namespace {

TMenuCheckImages CheckImages;

void RequireThirtyTwoBits(const TDIB& dib) {
    // An empty DIB passes, and the loops over it then do nothing.
    if (!dib.Empty() && dib.BitCount() != 32)
        throw EInvalidGraphicOperation("Alpha blending needs a 32-bit image");
}

// Cell size = the strip's height; the top-left pixel (the background after blending) is the mask.
void FillMenuList(TImageList& list, const QImage& bitmap) {
    list.SetSize(bitmap.height(), bitmap.height());
    list.SetImagesBitmap(bitmap);
    list.SetImagesBitmapMaskColor(QColor::fromRgb(bitmap.pixel(0, 0)));
}

QImage BlendedStrip(const QString& resourceName, const QColor& background, int colorDepth) {
    TDIB dib = LoadImageStrip(resourceName);
    BlendOverColor(dib, background);
    return DIBToBitmap(dib, colorDepth);
}

QImage GreyStrip(const QString& resourceName, const QColor& background, int colorDepth) {
    TDIB grey = LoadImageStrip(resourceName);
    // Greying first keeps each pixel's fourth byte for the blend, so transparent areas still take
    // the plain background instead of a greyed one.
    MakeGrey(grey);
    BlendOverColor(grey, background);
    return DIBToBitmap(grey, colorDepth);
}

// The strip's pictures on three backgrounds side by side; the gaps (none when all three have the
// same height) are the mask colour.
QImage CompositeStrip(const QString& resourceName, const QColor (&backgrounds)[3], int colorDepth) {
    QImage composite;
    int x = 0;
    for (const QColor& background : backgrounds) {
        const QImage bitmap = BlendedStrip(resourceName, background, colorDepth);
        if (composite.isNull()) {
            composite = QImage(bitmap.width() * 3, bitmap.height(), QImage::Format_RGB32);
            if (composite.isNull())
                throw EGraphicsError("DIB не может быть сделан");
            // Whatever no strip covers keeps the mask colour and turns transparent when the list
            // cuts the cells.
            composite.fill(FileImagesMaskColor);
        }
        QPainter painter(&composite);
        painter.drawImage(x, 0, bitmap);
        x += bitmap.width();
    }
    return composite;
}

// The double-density drawing of a strip, "<name>@2x", where the resources have one.
QString DoubleDensityName(const QString& resourceName) {
    const QString name = resourceName + QStringLiteral("@2x");
    // An empty name tells callers there is no double-density strip.
    return QFile::exists(QStringLiteral(":/DATA/") + name) ? name : QString();
}

} // namespace

TDIB LoadImageStrip(const QString& resourceName) {
    QFile file(QStringLiteral(":/DATA/") + resourceName);
    if (!file.open(QIODevice::ReadOnly))
        throw EGraphicsError("Image resource not found: " + resourceName.toStdString());
    TDIB dib;
    dib.Assign(ReadBitmapFile(file.readAll()));
    return dib;
}

void BlendOverColor(TDIB& dib, const QColor& color) {
    RequireThirtyTwoBits(dib);
    const int backRed = color.red();
    const int backGreen = color.green();
    const int backBlue = color.blue();
    for (int y = 0; y < dib.Height(); ++y) {
        for (int x = 0; x < dib.Width(); ++x) {
            const std::uint32_t pixel = dib.Pixel(x, y);
            const int alpha = int(pixel >> 24);
            // Each component is its value times alpha plus the background's times 255 − alpha,
            // over 255, truncated: red 200 at alpha 128 on white gives (25600 + 32385) / 255 =
            // 227.
            const int red = (int((pixel >> 16) & 0xFF) * alpha + (255 - alpha) * backRed) / 255;
            const int green = (int((pixel >> 8) & 0xFF) * alpha + (255 - alpha) * backGreen) / 255;
            const int blue = (int(pixel & 0xFF) * alpha + (255 - alpha) * backBlue) / 255;
            // The fourth byte becomes 0; Draw ignores it, but blending the result again would see
            // alpha 0 and yield the plain background.
            dib.SetPixel(x, y, std::uint32_t(red << 16 | green << 8 | blue));
        }
    }
}

void MakeGrey(TDIB& dib) {
    RequireThirtyTwoBits(dib);
    for (int y = 0; y < dib.Height(); ++y) {
        for (int x = 0; x < dib.Width(); ++x) {
            const std::uint32_t pixel = dib.Pixel(x, y);
            // The sum over 6 plus 128 puts every grey in the light half: black gives 128, white
            // 765 / 6 + 128 = 255.
            const std::uint32_t grey = (((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF)) / 6 + 128;
            dib.SetPixel(x, y, (pixel & 0xFF000000u) | grey << 16 | grey << 8 | grey);
        }
    }
}

QImage DIBToBitmap(const TDIB& dib, int colorDepth) {
    QImage bitmap(dib.Width(), dib.Height(), QImage::Format_RGB32);
    if (dib.Empty())
        return bitmap;
    if (bitmap.isNull())
        throw EGraphicsError("DIB не может быть сделан");
    bitmap.fill(Qt::black);
    {
        QPainter painter(&bitmap);
        dib.Draw(painter, bitmap.rect());
    }
    // Only depths of 8 bits or fewer are reduced; deeper displays get the RGB32 pixels as drawn.
    if (colorDepth > 8)
        return bitmap;
    return ReduceToDisplay(bitmap, colorDepth);
}

void LoadMenuImages(const QString& resourceName, const QColor& background, TImageList& images,
                    TImageList& disabledImages, int colorDepth) {
    // Each list's mask is its strip's own top-left pixel, read after blending and any reduction,
    // so it is compared against the pixels as they were finally drawn.
    FillMenuList(images, BlendedStrip(resourceName, background, colorDepth));
    FillMenuList(disabledImages, GreyStrip(resourceName, background, colorDepth));

    const QString sharpName = DoubleDensityName(resourceName);
    if (sharpName.isEmpty())
        return;
    const QImage sharp = BlendedStrip(sharpName, background, colorDepth);
    images.SetImagesBitmap2x(sharp, QColor::fromRgb(sharp.pixel(0, 0)));
    const QImage sharpGrey = GreyStrip(sharpName, background, colorDepth);
    disabledImages.SetImagesBitmap2x(sharpGrey, QColor::fromRgb(sharpGrey.pixel(0, 0)));
}

void LoadFileImages(const QString& resourceName, const QColor& first, const QColor& second, const QColor& third,
                    TImageList& images, int colorDepth) {
    const QColor backgrounds[3] = {first, second, third};
    const QImage composite = CompositeStrip(resourceName, backgrounds, colorDepth);
    // Cells are square at the composite's height, so a strip of n square pictures gives 3n cells:
    // the n on the first background, then the second, then the third.
    images.SetSize(composite.height(), composite.height());
    images.SetImagesBitmap(composite);
    images.SetImagesBitmapMaskColor(FileImagesMaskColor);
    if (const QString sharpName = DoubleDensityName(resourceName); !sharpName.isEmpty())
        images.SetImagesBitmap2x(CompositeStrip(sharpName, backgrounds, colorDepth), FileImagesMaskColor);
}

QColor NearestScreenColor(const QColor& color, int colorDepth) {
    if (colorDepth > 8)
        return color;
    // Shallow depths get the nearest default-palette entry, whose components the lookup writes
    // into red, green and blue.
    TFastColorLookup lookup(DefaultPalette());
    int red = 0, green = 0, blue = 0;
    lookup.Lookup(color.red(), color.green(), color.blue(), red, green, blue);
    return QColor(red, green, blue);
}

const TMenuCheckImages& MenuCheckImages() {
    return CheckImages;
}

int MenuCheckImageIndex(bool checked, int groupIndex) {
    // A positive group index means a radio item; zero or less a check item.
    if (groupIndex > 0)
        return checked ? CheckImages.RadioChecked : CheckImages.RadioUnchecked;
    return checked ? CheckImages.Checked : CheckImages.Unchecked;
}

void AssignImages(const TMenuImageItems& items, const TImageList& images, const TImageList& disabledImages) {
    const std::pair<QAction*, TMenuImage> assignments[] = {
        {items.ItemStart, MenuImageStart},       {items.ItemStop, MenuImageStop},
        {items.ItemExit, MenuImageExit},         {items.MenuLanguage, MenuImageLanguage},
        {items.MenuFont, MenuImageFont},         {items.MenuColor, MenuImageColor},
        {items.ItemContents, MenuImageContents}, {items.ItemWebSite, MenuImageWebSite},
        {items.ItemSendMail, MenuImageSendMail}, {items.ItemAbout, MenuImageAbout}};
    // Null actions are skipped, so menus lacking an item still get the other icons.
    for (const auto& [action, index] : assignments)
        if (action)
            action->setIcon(images.Icon(index, &disabledImages));
    // Recorded only after the icons are set; until the first call MenuCheckImageIndex returns
    // whatever TMenuCheckImages holds by default.
    CheckImages = {MenuImageCheckOff, MenuImageCheckOn, MenuImageRadioOff, MenuImageRadioOn};
}

} // namespace kelvamor
