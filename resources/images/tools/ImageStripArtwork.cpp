// Draws the program's two picture strips: "MENUIMAGES" (14 cells) and "FILEIMAGES" (8 cells), each
// cell a square picture drawn on a 16 x 16 grid and rendered at any cell size with antialiasing.
// Usage: kelvamor-image-strip-generator <output folder>
// writes MenuImages.bmp and FileImages.bmp (16-pixel cells) and MenuImages@2x.bmp and
// FileImages@2x.bmp (32-pixel cells, for screens of twice the pixel density), 32-bit BMP with alpha.

#include "graphics/BitmapFile.h"

#include <QFile>
#include <QBrush>
#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include <cstdio>
#include <functional>
#include <vector>

using kelvamor::WriteBitmapFile;

namespace {

using TCellPainter = std::function<void(QPainter&)>;

// darker(170) divides the colour's brightness by 1.7, so a fill of (214, 48, 40) gets an outline
// near (126, 28, 24).
QColor Outline(const QColor& fill) { return fill.darker(170); }

// Round joins and caps keep short strokes on the 16-unit grid from ending in hard square corners.
QPen Pen(const QColor& color, qreal width = 1.0) {
    QPen pen(color, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// A vertical gradient from the colour lightened by 35 % at top to the colour itself at bottom; top
// and bottom are given in cell units so it spans exactly the shape being filled.
QLinearGradient Shade(const QColor& color, qreal top, qreal bottom) {
    QLinearGradient gradient(0, top, 0, bottom);
    gradient.setColorAt(0, color.lighter(135));
    gradient.setColorAt(1, color);
    return gradient;
}

// A filled rectangle on whole pixels with a one-pixel outline inside its edge.
void Box(QPainter& p, QRectF rect, const QColor& fill, qreal radius = 0) {
    p.setPen(Pen(Outline(fill)));
    p.setBrush(Shade(fill, rect.top(), rect.bottom()));
    // Insetting by half a unit centres the one-unit pen on the inset path, so the whole stroke
    // lies within rect and the filled area ends on whole pixels.
    p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

void Disc(QPainter& p, QPointF centre, qreal radius, const QColor& fill) {
    // The highlight sits up and left of the centre by a third of the radius, and the gradient
    // reaches the plain fill only at 1.6 radii, so the lower right stays lighter than a flat disc;
    // the ellipse is shrunk by half a unit so its outline stays inside radius.
    QRadialGradient gradient(centre - QPointF(radius / 3, radius / 3), radius * 1.6);
    gradient.setColorAt(0, fill.lighter(150));
    gradient.setColorAt(1, fill);
    p.setPen(Pen(Outline(fill)));
    p.setBrush(gradient);
    p.drawEllipse(centre, radius - 0.5, radius - 0.5);
}

// Builds the text as a path at a 1-pixel font, scales it about the centre of rect by pixelSize,
// then shifts it by the path's own bounding-box centre, so the glyph's ink is centred whatever its
// baseline or ascent. It is filled with no pen.
void Letter(QPainter& p, QRectF rect, const QString& text, const QColor& color, qreal pixelSize) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(1); // scaled by the painter's transform below
    p.save();
    p.translate(rect.center());
    p.scale(pixelSize, pixelSize);
    p.setFont(font);
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF bounds = path.boundingRect();
    // This translation comes after the scale, so it is in font units, matching the path's bounding
    // box.
    p.translate(-bounds.center());
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
    p.restore();
}

// ---- Menu pictures ----

void DrawBlocks(QPainter& p) {
    Box(p, QRectF(1, 8, 7, 7), QColor(214, 48, 40), 1);
    Box(p, QRectF(8, 8, 7, 7), QColor(40, 96, 214), 1);
    Box(p, QRectF(4.5, 1, 7, 7), QColor(60, 170, 60), 1);
}

void DrawNoEntry(QPainter& p) {
    Disc(p, QPointF(8, 8), 7.5, QColor(212, 30, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 6.5, 9, 3));
}

void DrawPowerBox(QPainter& p) {
    Box(p, QRectF(1, 1, 14, 14), QColor(200, 34, 34), 3);
    p.setPen(Pen(Qt::white, 1.6));
    p.setBrush(Qt::NoBrush);
    // Qt takes arc angles in sixteenths of a degree: the arc starts at 120 degrees and runs 300,
    // leaving a 60-degree gap at the top where the upright line below is drawn.
    p.drawArc(QRectF(4, 4.5, 8, 8), 120 * 16, 300 * 16);
    p.drawLine(QPointF(8, 3.5), QPointF(8, 8));
}

void DrawScripts(QPainter& p) {
    Box(p, QRectF(0.5, 0.5, 10, 10), QColor(46, 104, 200), 1.5);
    // pixelSize 9 is in cell units, so the letter grows with the cell size like every other shape.
    Letter(p, QRectF(0.5, 0.5, 10, 10), QStringLiteral("A"), Qt::white, 9);
    Box(p, QRectF(5.5, 5.5, 10, 10), QColor(232, 128, 24), 1.5);
    Letter(p, QRectF(5.5, 5.5, 10, 10), QString(QChar(0x042F)), Qt::white, 9); // Cyrillic Ya
}

void DrawFontSize(QPainter& p) {
    const QColor ink(32, 40, 64);
    p.setPen(Pen(ink, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF{QPointF(1.5, 14.5), QPointF(5.5, 2), QPointF(9.5, 14.5)});
    p.drawLine(QPointF(3.2, 10), QPointF(7.8, 10));
    const QColor arrow(30, 110, 220);
    p.setPen(Pen(arrow, 1.2));
    p.drawLine(QPointF(13, 4), QPointF(13, 12));
    p.setPen(Qt::NoPen);
    p.setBrush(arrow);
    // Two arrowheads at the ends of the shaft, pointing up at y 1 and down at y 15.
    p.drawPolygon(QPolygonF{QPointF(13, 1), QPointF(10.5, 5), QPointF(15.5, 5)});
    p.drawPolygon(QPolygonF{QPointF(13, 15), QPointF(10.5, 11), QPointF(15.5, 11)});
}

void Pencil(QPainter& p, QPointF bottom, QPointF top, const QColor& color) {
    const QPointF direction = (top - bottom) / QLineF(bottom, top).length();
    const QPointF tipStart = top - direction * 2.5;
    QPen body(color, 2.6);
    body.setCapStyle(Qt::FlatCap);
    p.setPen(body);
    p.drawLine(bottom, tipStart);
    const QPointF side(-direction.y() * 1.3, direction.x() * 1.3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(236, 200, 150));
    p.drawPolygon(QPolygonF{tipStart + side, tipStart - side, top});
    p.setBrush(color.darker(140));
    p.drawEllipse(top - direction * 0.6, 0.7, 0.7);
}

// The pencils are drawn before the cup, so the cup covers their lower ends.
void DrawPencilCup(QPainter& p) {
    Pencil(p, QPointF(5.5, 10), QPointF(4.5, 2), QColor(220, 40, 40));
    Pencil(p, QPointF(8, 10), QPointF(8, 0.5), QColor(40, 160, 60));
    Pencil(p, QPointF(10.5, 10), QPointF(11.5, 2), QColor(40, 90, 220));
    const QColor cup(120, 130, 150);
    p.setPen(Pen(Outline(cup)));
    p.setBrush(Shade(cup, 8, 15));
    p.drawPolygon(QPolygonF{QPointF(3.5, 8.5), QPointF(12.5, 8.5), QPointF(11.5, 15.5), QPointF(4.5, 15.5)});
}

void DrawQuestion(QPainter& p) {
    Disc(p, QPointF(8, 8), 7.5, QColor(30, 96, 210));
    Letter(p, QRectF(1, 1.5, 14, 13), QStringLiteral("?"), Qt::white, 12);
}

void DrawHouse(QPainter& p) {
    // The walls are drawn first; the roof then covers the wall top, and the door and windows go on
    // last.
    Box(p, QRectF(3, 7, 10, 8), QColor(236, 222, 190));
    p.setPen(Pen(QColor(120, 30, 20)));
    p.setBrush(Shade(QColor(200, 50, 36), 1, 8));
    p.drawPolygon(QPolygonF{QPointF(0.5, 8.5), QPointF(8, 1), QPointF(15.5, 8.5)});
    Box(p, QRectF(7, 10, 3, 5), QColor(130, 80, 40));
    Box(p, QRectF(4, 9, 2, 2), QColor(90, 160, 230));
    Box(p, QRectF(11, 9, 1, 2), QColor(90, 160, 230));
}

void DrawEnvelope(QPainter& p) {
    Box(p, QRectF(0.5, 3, 15, 10.5), QColor(250, 244, 220));
    p.setPen(Pen(QColor(150, 130, 90)));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF{QPointF(1.2, 3.8), QPointF(8, 9), QPointF(14.8, 3.8)});
    p.drawLine(QPointF(1.2, 12.8), QPointF(6, 8.2));
    p.drawLine(QPointF(14.8, 12.8), QPointF(10, 8.2));
}

void DrawInfoBubble(QPainter& p) {
    const QColor blue(30, 110, 210);
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(1, 1, 14, 11), 3, 3);
    QPainterPath tail;
    tail.addPolygon(QPolygonF{QPointF(4, 10), QPointF(3.5, 15.5), QPointF(9, 10)});
    p.setPen(Pen(Outline(blue)));
    p.setBrush(Shade(blue, 1, 12));
    // Uniting and simplifying bubble and tail makes one outline, so no stroke runs across the join
    // between them.
    p.drawPath(bubble.united(tail).simplified());
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 3.6), 1.3, 1.3);
    p.drawRect(QRectF(7, 5.8, 2, 4.7));
}

// DrawCheckOff strokes a second grey square over this box's own outline, and DrawCheckOn adds its
// tick over the whole off state.
void CheckBox(QPainter& p) { Box(p, QRectF(2, 2, 12, 12), QColor(252, 252, 252)); }

void DrawCheckOff(QPainter& p) {
    CheckBox(p);
    p.setPen(Pen(QColor(96, 104, 118)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
}

void DrawCheckOn(QPainter& p) {
    DrawCheckOff(p);
    p.setPen(Pen(QColor(20, 120, 40), 2));
    p.drawPolyline(QPolygonF{QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11.5, 5)});
}

void DrawRadioOff(QPainter& p) {
    p.setPen(Pen(QColor(96, 104, 118)));
    p.setBrush(QColor(252, 252, 252));
    p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
}

// The on state is the off ring with a green disc on top.
void DrawRadioOn(QPainter& p) {
    DrawRadioOff(p);
    Disc(p, QPointF(8, 8), 3.5, QColor(30, 170, 50));
}

// ---- Drive and folder pictures ----

void DrawComputer(QPainter& p) {
    Box(p, QRectF(1, 1, 14, 11), QColor(90, 96, 110), 1);
    p.setPen(Qt::NoPen);
    p.setBrush(Shade(QColor(40, 110, 210), 2, 11));
    p.drawRect(QRectF(2, 2, 12, 9));
    p.setBrush(QColor(110, 116, 128));
    p.drawRect(QRectF(6.5, 12, 3, 1.5));
    Box(p, QRectF(3, 13, 10, 2.5), QColor(150, 156, 166));
}

void DrawNetwork(QPainter& p) {
    Disc(p, QPointF(8, 8), 7.5, QColor(40, 120, 210));
    p.setPen(Pen(QColor(170, 210, 250), 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8, 8), 3, 6.8);
    p.drawLine(QPointF(1.2, 8), QPointF(14.8, 8));
}

void DrawFloppy(QPainter& p) {
    const QColor body(40, 60, 130);
    p.setPen(Pen(Outline(body)));
    p.setBrush(Shade(body, 1, 15));
    p.drawPolygon(QPolygonF{QPointF(1.5, 1.5), QPointF(12.5, 1.5), QPointF(14.5, 3.5), QPointF(14.5, 14.5),
                            QPointF(1.5, 14.5)});
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(196, 200, 208));
    p.drawRect(QRectF(4, 2, 7, 4.5));
    p.setBrush(QColor(50, 56, 70));
    p.drawRect(QRectF(8, 2.8, 2, 3));
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(QRectF(3, 8.5, 10, 6));
    p.setPen(Pen(QColor(150, 160, 190), 0.8));
    p.drawLine(QPointF(4.5, 10.5), QPointF(11.5, 10.5));
    p.drawLine(QPointF(4.5, 12.5), QPointF(11.5, 12.5));
}

void DrawCdRom(QPainter& p) {
    // The conical gradient starts at 30 degrees; its first and last stops are the same colour, so
    // the sweep closes without a visible seam.
    QConicalGradient sheen(QPointF(8, 7), 30);
    sheen.setColorAt(0.0, QColor(220, 225, 235));
    sheen.setColorAt(0.2, QColor(255, 230, 170));
    sheen.setColorAt(0.4, QColor(200, 240, 255));
    sheen.setColorAt(0.6, QColor(230, 200, 255));
    sheen.setColorAt(0.8, QColor(210, 250, 210));
    sheen.setColorAt(1.0, QColor(220, 225, 235));
    p.setPen(Pen(QColor(120, 126, 140)));
    p.setBrush(sheen);
    p.drawEllipse(QPointF(8, 6.5), 6, 6);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 6.5), 1.4, 1.4);
    Box(p, QRectF(1, 10, 14, 5), QColor(150, 156, 168), 1);
    p.setPen(Pen(QColor(70, 76, 90)));
    p.drawLine(QPointF(3, 12.5), QPointF(10, 12.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 200, 60));
    p.drawRect(QRectF(12, 12, 1.5, 1.5));
}

// top moves the whole drive vertically: DrawHardDisk passes 3.5, putting the body from 6.5 to
// 12.5, and DrawNetworkDrive passes 0.5, leaving room below for its cable and plug.
void HardDisk(QPainter& p, qreal top) {
    const QColor metal(150, 156, 168);
    p.setPen(Pen(Outline(metal)));
    p.setBrush(metal.lighter(125));
    p.drawPolygon(QPolygonF{QPointF(1.5, top + 3.5), QPointF(3.5, top + 0.5), QPointF(14.5, top + 0.5),
                            QPointF(14.5, top + 3.5)});
    Box(p, QRectF(1, top + 3, 14, 6), metal, 0.5);
    p.setPen(Pen(QColor(90, 96, 110), 0.8));
    p.drawLine(QPointF(3, top + 6), QPointF(8.5, top + 6));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 210, 60));
    p.drawRect(QRectF(11, top + 5, 2, 2));
}

void DrawHardDisk(QPainter& p) { HardDisk(p, 3.5); }

void DrawRamDisk(QPainter& p) {
    Box(p, QRectF(0.5, 3.5, 15, 8), QColor(30, 130, 70), 0.5);
    // Three chips, each 3 units wide, start at x 2, 6.5 and 11, spread across the 15-unit board.
    for (qreal x : {2.0, 6.5, 11.0})
        Box(p, QRectF(x, 5, 3, 4.5), QColor(40, 40, 48));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 180, 50));
    // Seven contacts 2 units apart from x 1.5; the last spans 13.5 to 14.7, inside the board's
    // right edge at 15.5.
    for (int i = 0; i < 7; ++i)
        p.drawRect(QRectF(1.5 + 2 * i, 11.5, 1.2, 2.5));
}

void DrawNetworkDrive(QPainter& p) {
    HardDisk(p, 0.5);
    p.setPen(Pen(QColor(50, 56, 70), 1.2));
    p.drawLine(QPointF(8, 10), QPointF(8, 13));
    p.drawLine(QPointF(1.5, 13.5), QPointF(14.5, 13.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 110, 210));
    p.drawRect(QRectF(6.5, 12, 3, 3));
}

void DrawFolder(QPainter& p) {
    const QColor back(222, 170, 40);
    p.setPen(Pen(QColor(150, 104, 20)));
    p.setBrush(back);
    p.drawPolygon(QPolygonF{QPointF(1.5, 13.5), QPointF(1.5, 3.5), QPointF(6, 3.5), QPointF(7.5, 5),
                            QPointF(14.5, 5), QPointF(14.5, 13.5)});
    p.setBrush(Shade(QColor(244, 200, 70), 6, 14));
    p.drawPolygon(QPolygonF{QPointF(1.5, 13.5), QPointF(3, 7), QPointF(15.5, 7), QPointF(14.5, 13.5)});
}

// Lays the cells left to right, each clipped to its square, moved to its place and scaled by
// cellSize / 16, so every cell painter draws on a 16-unit grid (scale 2 at 32 pixels). The clip
// keeps strokes that overrun a cell out of its neighbour, and save/restore undoes transform, clip,
// pen and brush before the next cell. It draws in premultiplied ARGB and converts to plain ARGB at
// the end.
QImage Strip(const std::vector<TCellPainter>& cells, int cellSize) {
    QImage strip(cellSize * int(cells.size()), cellSize, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        painter.save();
        painter.setClipRect(int(i) * cellSize, 0, cellSize, cellSize);
        painter.translate(int(i) * cellSize, 0);
        painter.scale(cellSize / 16.0, cellSize / 16.0);
        cells[i](painter);
        painter.restore();
    }
    painter.end();
    QImage result = strip.convertToFormat(QImage::Format_ARGB32);
    result.setPixel(0, 0, qRgba(0, 0, 0, 0)); // the strip's top-left pixel is always transparent
    return result;
}

bool Save(const QImage& image, const QString& fileName) {
    QFile file(fileName);
    // Returns false after naming the file on stderr when it cannot be opened or the write reports
    // an error.
    if (!file.open(QIODevice::WriteOnly) || file.write(WriteBitmapFile(image)) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(fileName));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // drawing only, no window
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // Each painter's position in its vector is its cell's position in the strip: 14 menu and 8
    // file cells give strips 224 and 128 pixels wide at 16 pixels, 448 and 256 at 32.
    const std::vector<TCellPainter> menu{DrawBlocks,   DrawNoEntry,   DrawPowerBox, DrawScripts,   DrawFontSize,
                                         DrawPencilCup, DrawQuestion, DrawHouse,    DrawEnvelope,  DrawInfoBubble,
                                         DrawCheckOff, DrawCheckOn,   DrawRadioOff, DrawRadioOn};
    const std::vector<TCellPainter> files{DrawComputer, DrawNetwork,  DrawFloppy,       DrawCdRom,
                                          DrawHardDisk, DrawRamDisk,  DrawNetworkDrive, DrawFolder};
    // Each pass renders both strips at one cell size; the first failure stops the run with status
    // 1, keeping any files already written.
    for (const auto& [cellSize, suffix] : {std::pair{16, ""}, std::pair{32, "@2x"}}) {
        if (!Save(Strip(menu, cellSize), folder + "/MenuImages" + suffix + ".bmp") ||
            !Save(Strip(files, cellSize), folder + "/FileImages" + suffix + ".bmp"))
            return 1;
    }
    return 0;
}
