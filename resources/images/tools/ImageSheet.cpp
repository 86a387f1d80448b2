// Renders the picture lists the program builds from its strips onto one sheet, for looking at:
// the menu pictures (normal and disabled) on a light and a dark background, the drive and folder
// pictures on their three backgrounds, each on a true-colour, a 256-colour and a 16-colour display.
// Usage: kelvamor-image-sheet <output.png> [scale]   (scale 2 draws through icons at 2x)

#include "graphics/ImageList.h"
#include "graphics/ImageStrips.h"

#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>

#include <cstdio>
#include <cstdlib>

using namespace kelvamor;

namespace {

constexpr int Cell = 16;
constexpr int Gap = 6;
constexpr int LabelWidth = 200;
constexpr int RowHeight = Cell + 8;

// Draws the label in the left column, then fills a band wide enough for count cells with a Gap
// before each and one after; for example, 14 pictures need 14 * (16 + 6) + 6 = 314 units. When
// disabled is given, it goes to Icon and the pixmap is asked for in Disabled mode, so both the
// list and the icon's mode take part.
void DrawRow(QPainter& painter, int y, const QString& label, const QColor& background, const TImageList& list,
             const TImageList* disabled, int count) {
    painter.setPen(Qt::black);
    painter.drawText(QRect(4, y, LabelWidth, RowHeight), Qt::AlignVCenter | Qt::AlignLeft, label);
    // The band starts right after the label column at LabelWidth, and each picture sits Gap units
    // further in, 4 units below the row top, which centres a 16-unit cell in the 24-unit row.
    const int width = count * (Cell + Gap) + Gap;
    painter.fillRect(QRect(LabelWidth, y, width, RowHeight), background);
    for (int i = 0; i < count; ++i) {
        const QIcon icon = list.Icon(i, disabled);
        // The pixmap is requested at the painter's device pixel ratio, so with scale 2 the icon
        // supplies 32-pixel images that still fill a 16-unit cell.
        const QPixmap pixmap = icon.pixmap(QSize(Cell, Cell), painter.device()->devicePixelRatioF(),
                                           disabled ? QIcon::Disabled : QIcon::Normal);
        painter.drawPixmap(LabelWidth + Gap + i * (Cell + Gap), y + 4, pixmap);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // drawing only, no window
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output.png> [scale]\n", argv[0]);
        return 2;
    }
    // A missing, zero, negative or non-numeric scale becomes 1, since atoi yields 0 for text and
    // max clamps it.
    const int scale = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    const QColor buttonFace(239, 239, 239);
    const QColor darkFace(60, 63, 65);
    const QColor window(255, 255, 255);
    const QColor highlight(48, 140, 198);

    // Three display depths, each with seven rows: four menu rows and three file rows.
    const int rows = 3 * 7;
    // The image is sized in device pixels (logical size times scale), and setting the device pixel
    // ratio lets all drawing below use logical units.
    QImage sheet(QSize(LabelWidth + MenuImageCount * (Cell + Gap) + Gap + 8, rows * RowHeight + 8) * scale,
                 QImage::Format_RGB32);
    sheet.setDevicePixelRatio(scale);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    painter.setFont(font);

    int y = 4;
    for (int depth : {24, 8, 4}) {
        // Depth 24 is labelled true colour; for the others 1 << depth gives the count, so 8 shows
        // "256 colours" and 4 shows "16 colours".
        const QString display = depth == 24 ? QStringLiteral("true colour") : QStringLiteral("%1 colours").arg(1 << depth);
        TImageList menu, menuDisabled, darkMenu, darkMenuDisabled, files;
        LoadMenuImages(QStringLiteral("MENUIMAGES"), buttonFace, menu, menuDisabled, depth);
        LoadMenuImages(QStringLiteral("MENUIMAGES"), darkFace, darkMenu, darkMenuDisabled, depth);
        // The three backgrounds are reduced to the nearest colour of the display first, the same
        // values used for the row bands below, so each picture is judged on the exact background
        // it was built for.
        LoadFileImages(QStringLiteral("FILEIMAGES"), NearestScreenColor(window, depth),
                       NearestScreenColor(highlight, depth), NearestScreenColor(buttonFace, depth), files, depth);
        DrawRow(painter, y, "menu, " + display, buttonFace, menu, nullptr, MenuImageCount), y += RowHeight;
        DrawRow(painter, y, "menu disabled, " + display, buttonFace, menu, &menuDisabled, MenuImageCount),
            y += RowHeight;
        DrawRow(painter, y, "dark menu, " + display, darkFace, darkMenu, nullptr, MenuImageCount), y += RowHeight;
        DrawRow(painter, y, "dark disabled, " + display, darkFace, darkMenu, &darkMenuDisabled, MenuImageCount),
            y += RowHeight;
        // files holds the three background sets back to back, FileImageCount pictures each; set s
        // is copied into a list of its own from image s * FileImageCount, so with 8 per set, set 2
        // takes images 16 to 23.
        for (int set = 0; set < 3; ++set) {
            TImageList part(Cell, Cell);
            for (int i = 0; i < FileImageCount; ++i)
                part.Add(files.Image(set * FileImageCount + i));
            const QColor background = NearestScreenColor(set == 0 ? window : set == 1 ? highlight : buttonFace, depth);
            const char* names[] = {"files on window, ", "files on highlight, ", "files on face, "};
            DrawRow(painter, y, names[set] + display, background, part, nullptr, FileImageCount);
            y += RowHeight;
        }
    }
    painter.end();
    // QImage::save picks the image format from the file name's suffix.
    if (!sheet.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
