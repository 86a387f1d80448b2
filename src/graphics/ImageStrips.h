#pragma once

#include "graphics/DIB.h"
#include "graphics/ScreenColorDepth.h"

#include <QColor>
#include <QImage>
#include <QString>

class QAction;

namespace kelvamor {

class TImageList;

// Cells of the menu strip "MENUIMAGES" (16 x 16 each): the image indexes of the main window's
// menu items and of the check and radio marks.
enum TMenuImage : int {
    MenuImageStart = 0,     // coloured blocks
    MenuImageStop = 1,      // red no-entry sign
    MenuImageExit = 2,      // red power box
    MenuImageLanguage = 3,  // letters of two scripts
    MenuImageFont = 4,      // letter A with arrows
    MenuImageColor = 5,     // cup of pencils
    MenuImageContents = 6,  // blue question mark
    MenuImageWebSite = 7,   // house
    MenuImageSendMail = 8,  // envelope
    MenuImageAbout = 9,     // "i" in a speech bubble
    MenuImageCheckOff = 10, // empty check box
    MenuImageCheckOn = 11,  // ticked check box
    MenuImageRadioOff = 12, // empty radio button
    MenuImageRadioOn = 13,  // radio button with a green dot
    MenuImageCount = 14
};

// Cells of the file strip "FILEIMAGES". The folder tree's list holds them three times: + 0 on the
// window colour, + FileImageCount (8) on the highlight colour, + 2 * FileImageCount (16) on the
// button-face colour.
enum TFileImage : int {
    FileImageComputer = 0,
    FileImageNetwork = 1,
    FileImageFloppy = 2,
    FileImageCdRom = 3,
    FileImageHardDisk = 4,
    FileImageRamDisk = 5,
    FileImageNetworkDrive = 6,
    FileImageFolder = 7,
    FileImageCount = 8
};
inline constexpr int FileImagesOnWindow = 0;
inline constexpr int FileImagesOnHighlight = FileImageCount;
inline constexpr int FileImagesOnButtonFace = 2 * FileImageCount;

// The mask colour of the folder tree's list: no picture pixel has exactly this colour after the
// pictures are composited over their backgrounds, so every picture draws opaque.
inline const QColor FileImagesMaskColor{128, 0, 128};

// A strip of the program's resources (":/DATA/<name>", a 32-bit BMP with alpha) as a 32-bit TDIB
// that keeps the alpha of every pixel. Throws EGraphicsError when it is missing or unreadable.
TDIB LoadImageStrip(const QString& resourceName);

// Composites every pixel of a 32-bit TDIB over the colour by its alpha (the fourth byte):
// component = (component * alpha + (255 - alpha) * background) / 255; the fourth byte becomes 0.
// Throws EInvalidGraphicOperation for other bit counts.
void BlendOverColor(TDIB& dib, const QColor& color);
// Every pixel of a 32-bit TDIB becomes the grey (red + green + blue) / 6 + 128 (128 to 255), its
// fourth byte unchanged. Throws EInvalidGraphicOperation for other bit counts.
void MakeGrey(TDIB& dib);
// The DIB drawn (opaque) onto a new 32-bit image; on a display class of 8 or less that image
// reduced to an indexed one (ReduceToDisplay).
QImage DIBToBitmap(const TDIB& dib, int colorDepth = ScreenColorDepth());

// The strip composited over the background into `images` (cell size = the strip's height, mask
// colour = the top-left pixel, i.e. the background), and its grey version into `disabledImages`.
// Where the resources also hold "<name>@2x" (cells twice the size), it goes the same way into the
// lists' double-density pictures (both builders).
void LoadMenuImages(const QString& resourceName, const QColor& background, TImageList& images,
                    TImageList& disabledImages, int colorDepth = ScreenColorDepth());
// The strip composited over each of three backgrounds, side by side, into `images`, with the mask
// colour FileImagesMaskColor: 3 x the strip's cells.
void LoadFileImages(const QString& resourceName, const QColor& first, const QColor& second, const QColor& third,
                    TImageList& images, int colorDepth = ScreenColorDepth());
// The colour the display shows for a colour: itself above 8 bits per pixel, else the nearest of
// the 20 static colours.
QColor NearestScreenColor(const QColor& color, int colorDepth = ScreenColorDepth());

// The main window's items that show a picture of the menu strip; null entries are skipped.
struct TMenuImageItems {
    QAction* ItemStart = nullptr;
    QAction* ItemStop = nullptr;
    QAction* ItemExit = nullptr;
    QAction* MenuLanguage = nullptr; // a sub-menu's menuAction()
    QAction* MenuFont = nullptr;
    QAction* MenuColor = nullptr;
    QAction* ItemContents = nullptr;
    QAction* ItemWebSite = nullptr;
    QAction* ItemSendMail = nullptr;
    QAction* ItemAbout = nullptr;
};

// The image indexes the menu drawing uses for items with a check state; -1 (no picture) until
// AssignImages sets them to 10, 11, 12 and 13.
struct TMenuCheckImages {
    int Unchecked = -1;
    int Checked = -1;
    int RadioUnchecked = -1;
    int RadioChecked = -1;
};
const TMenuCheckImages& MenuCheckImages();
// The picture of an item with a check state: an item without a group (group index below 1) shows a
// check box, an item of a radio group (group index above 0) a radio button.
int MenuCheckImageIndex(bool checked, int groupIndex);

// Gives each item its icon (normal picture from `images`, disabled picture from `disabledImages`,
// cells 0 to 9) and sets the four check-mark indexes.
void AssignImages(const TMenuImageItems& items, const TImageList& images, const TImageList& disabledImages);

} // namespace kelvamor
