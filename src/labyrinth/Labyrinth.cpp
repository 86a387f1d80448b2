/*
 * Simulates and draws the labyrinth walk. FillCells lays random walls on a wrapping grid. Step
 * drives a three-state machine (Walking, Blocked, Turning) that moves a 16.16 position and turns
 * the heading in 10-degree steps. Draw casts one ray per pixel column through CastRay and fills
 * ceiling, wall and floor strips from Angle and the position that Step leaves behind. A position
 * holds its cell in the high 16 bits, so the 32-bit wrap of a position is also the field's wrap at
 * 256 cells.
 */
#include "labyrinth/Labyrinth.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <QScreen>
#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvamor {

namespace {

constexpr long double Pi = 3.141592653589793238462643383279502884L;

// The 20 colours a palette display always has: the 16 of the VGA set and 4 more.
constexpr std::array<QRgb, 20> StaticColors = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),     qRgb(0, 128, 0),     qRgb(128, 128, 0),   qRgb(0, 0, 128),
    qRgb(128, 0, 128),   qRgb(0, 128, 128),   qRgb(192, 192, 192), qRgb(128, 128, 128), qRgb(255, 0, 0),
    qRgb(0, 255, 0),     qRgb(255, 255, 0),   qRgb(0, 0, 255),     qRgb(255, 0, 255),   qRgb(0, 255, 255),
    qRgb(255, 255, 255), qRgb(192, 220, 192), qRgb(166, 202, 240), qRgb(255, 251, 240), qRgb(160, 160, 164)};

// Squared RGB distance, with alpha ignored. Each difference is within ±255, so the sum fits an int
// (at most 195075).
int ColorDistance(QRgb a, QRgb b) {
    const int r = qRed(a) - qRed(b);
    const int g = qGreen(a) - qGreen(b);
    const int bl = qBlue(a) - qBlue(b);
    return r * r + g * g + bl * bl;
}

// Scans only the first paletteSize entries, so 16 limits the choice to the VGA set. The strict
// comparison keeps the earlier entry on a tie.
QColor NearestOf(QRgb color, std::size_t paletteSize) {
    QRgb best = StaticColors[0];
    for (std::size_t i = 0; i < paletteSize; ++i) {
        if (ColorDistance(color, StaticColors[i]) < ColorDistance(color, best)) {
            best = StaticColors[i];
        }
    }
    return QColor(best);
}

// A component as a display with `bits` bits for it shows it.
int Quantize(int value, int bits) {
    // Keeps the top `bits` bits and repeats their high part in the freed low bits, so 255 stays
    // 255. Example: 200 with 5 bits gives kept 25, then (25 << 3) | (25 >> 2) = 200 | 6 = 206. The
    // second shift needs bits from 4 to 8.
    const int kept = value >> (8 - bits);
    return (kept << (8 - bits)) | (kept >> (2 * bits - 8));
}

// The x-crossing loop is written for x; CastY runs it with the axes exchanged.
TRayHit CastAlong(const std::array<std::uint8_t, TLabyrinth::FieldSize * TLabyrinth::FieldSize>& cells, bool swapAxes,
                  std::int32_t x0, std::int32_t y0, long double tx, long double ty) {
    TRayHit result;
    const long double startX = x0;
    const long double startY = y0;
    // A ray with no x extent never crosses a line of constant x, so it gets no hit here; the
    // swapped cast covers it.
    if (tx == startX) {
        return result;
    }
    const long double slope = (ty - startY) / (tx - startX);
    const std::int64_t direction = tx > startX ? TLabyrinth::CellUnits : -TLabyrinth::CellUnits;
    // Beyond this the 64-bit truncation of y is undefined; such a ray runs almost along the grid
    // lines and meets the other axis's lines long before.
    constexpr long double Limit = 4.0e18L;
    // The first pass tests the start cell itself. Each later pass tests the cell entered at the
    // next crossing, up to MaxCastCells cells.
    std::int64_t x = x0;
    for (int n = 0; n < TLabyrinth::MaxCastCells; ++n) {
        // Measured from the exact start, so y is the ray's other coordinate at this crossing.
        const long double dx = static_cast<long double>(x) - startX;
        const long double y = dx * slope + startY;
        if (!(std::fabs(y) < Limit)) {
            return result;
        }
        // Masking with 255 wraps cells around the field, in the same way as CellIndex.
        const auto cellX = static_cast<int>((x >> 16) & 255);
        const auto cellY = static_cast<int>((static_cast<std::int64_t>(std::trunc(y)) >> 16) & 255);
        const int index = swapAxes ? TLabyrinth::CellIndex(cellY, cellX) : TLabyrinth::CellIndex(cellX, cellY);
        if (cells[static_cast<std::size_t>(index)] != 0) {
            const long double dy = y - startY;
            result.Hit = true;
            result.Distance = std::sqrt(dx * dx + dy * dy);
            // A hit found while stepping x lies on a line of constant x. In the swapped run the
            // axes are exchanged, hence the negation.
            result.ConstantX = !swapAxes;
            return result;
        }
        if (n == 0) {
            // From the start, x snaps to the next cell's first unit, or, going backwards, to the
            // previous cell's last unit. Example: 0x28000 gives 0x30000 forwards and 0x1FFFF
            // backwards. Every later step is a whole cell and keeps that offset.
            x = (x + direction) & ~static_cast<std::int64_t>(0xFFFF);
            if (tx < startX) {
                x |= 0xFFFF;
            }
        } else {
            x += direction;
        }
    }
    return result;
}

std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
    // Adds through uint32 so that overflow wraps instead of being undefined. 2^32 units are
    // exactly 256 cells, so running off one edge of the field comes back at the other.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t CellCentre(std::int32_t position) {
    // Keeps the cell and sets the fraction to half a cell: 0x0003C123 becomes 0x00038000.
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(position) & 0xFFFF0000u) | 0x8000u);
}

int Sign(std::int32_t value) {
    // Gives -1, 0 or 1: the side of the position on which Walk probes for a wall.
    return (value > 0) - (value < 0);
}

} // namespace

TLabyrinth::TLabyrinth() {
    const QPalette palette = QGuiApplication::palette();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the depth 32 is used, which leaves the colours unreduced.
    SetUpColors(palette.color(QPalette::Button), palette.color(QPalette::Dark), screen ? screen->depth() : 32);
    Generate();
}

TLabyrinth::TLabyrinth(QColor buttonFace, QColor buttonShadow, int screenDepth) {
    SetUpColors(buttonFace, buttonShadow, screenDepth);
    Generate();
}

QColor TLabyrinth::NearestScreenColor(QColor color, int screenDepth) {
    const QRgb rgb = color.rgb();
    // At 24 bits or more the colour comes back exact, without its alpha.
    if (screenDepth >= 24) {
        return QColor(qRed(rgb), qGreen(rgb), qBlue(rgb));
    }
    if (screenDepth >= 15) {
        // 15 and 16 bits: red and blue keep 5 bits each, and green keeps 5 or 6.
        const int greenBits = screenDepth == 15 ? 5 : 6;
        return QColor(Quantize(qRed(rgb), 5), Quantize(qGreen(rgb), greenBits), Quantize(qBlue(rgb), 5));
    }
    // From 8 to 14 bits the nearest of all 20 static colours is used, from 4 to 7 bits the nearest
    // of the first 16, and below 4 bits black or white by brightness.
    if (screenDepth >= 8) {
        return NearestOf(rgb, 20);
    }
    if (screenDepth >= 4) {
        return NearestOf(rgb, 16);
    }
    return qGray(rgb) >= 128 ? QColor(255, 255, 255) : QColor(0, 0, 0);
}

void TLabyrinth::SetUpColors(QColor buttonFace, QColor buttonShadow, int screenDepth) {
    const int r = buttonFace.red();
    const int g = buttonFace.green();
    const int b = buttonFace.blue();
    // The ceiling is the face colour darkened to 10/11; the floor is brightened to 11/10 and
    // capped at 255. Example: a face of (192,192,192) gives 174 and 211 per component.
    CeilingColor = NearestScreenColor(QColor(r * 10 / 11, g * 10 / 11, b * 10 / 11), screenDepth);
    FloorColor = NearestScreenColor(
        QColor(std::min(r * 11 / 10, 255), std::min(g * 11 / 10, 255), std::min(b * 11 / 10, 255)), screenDepth);
    FaceColor = QColor(r, g, b);
    ShadowColor = QColor(buttonShadow.red(), buttonShadow.green(), buttonShadow.blue());
    // Reduction can merge the two colours. At 1 bit per pixel, both 174 and 211 have a grey of 128
    // or more and become white, so this fallback set is taken.
    if (CeilingColor == FloorColor) {
        // Too few colours to tell ceiling from floor: a fixed set every display has.
        CeilingColor = QColor(0, 0, 128);
        FloorColor = QColor(0, 128, 0);
        FaceColor = QColor(192, 192, 192);
        ShadowColor = QColor(128, 128, 128);
    }
}

void TLabyrinth::Generate() {
    Generator.Randomize();
    FillCells();
}

void TLabyrinth::Generate(std::uint32_t seed) {
    Generator.Seed = seed;
    FillCells();
}

void TLabyrinth::FillCells() {
    for (int x = 0; x < FieldSize; ++x) {
        for (int y = 0; y < FieldSize; ++y) {
            // The index x * FieldSize + y follows the layout of CellIndex. Random(8) == 0 makes
            // about one cell in eight a wall.
            Cells[static_cast<std::size_t>(x * FieldSize + y)] = Generator.Random(8) == 0 ? 1 : 0;
        }
    }
    // The walker starts in a free corridor of eight cells along +x.
    for (int x = 0; x < 8; ++x) {
        SetWall(x, 0, false);
    }
}

void TLabyrinth::Step() {
    // Each call does one state's work. Walk may go on into Block within the same call.
    switch (Mode) {
    case TLabyrinthMode::Walking:
        Walk();
        break;
    case TLabyrinthMode::Blocked:
        Block();
        break;
    case TLabyrinthMode::Turning:
        Turn();
        break;
    }
}

void TLabyrinth::Walk() {
    // Moves first, then probes half a cell ahead in the direction of travel. Example: from the
    // cell centre 0x8000, one step reaches 0xC000, whose probe 0x14000 already lies in the next
    // cell; a wall there sends the walker back to 0x8000.
    PosX = WrappingAdd(PosX, StepX);
    PosY = WrappingAdd(PosY, StepY);
    const int aheadX = CellOf(WrappingAdd(PosX, SignX * HalfCell));
    const int aheadY = CellOf(WrappingAdd(PosY, SignY * HalfCell));
    if (!IsWall(aheadX, aheadY)) {
        // A free step ends any search, so every direction may be tried again at the next wall.
        Tried.fill(false);
        return;
    }
    // Undoes the step and snaps to the cell centre, so the turn happens on the grid.
    PosX = CellCentre(WrappingAdd(PosX, -StepX));
    PosY = CellCentre(WrappingAdd(PosY, -StepY));
    Mode = TLabyrinthMode::Blocked;
    // Block runs in this same step, so the first turn comes without delay.
    Block();
}

void TLabyrinth::Block() {
    const bool searching = std::any_of(Tried.begin(), Tried.end(), [](bool tried) { return tried; });
    // The turn direction is chosen anew, with even odds, only at the start of a search. During a
    // search it stays the same, so the walker sweeps round one way.
    if (!searching && Generator.Random(2) == 0) {
        TurnStep = -TurnStep;
    }
    if (Angle % 90 == 0) {
        // The blocked heading (index 0 to 3) is marked so that Turn passes over it.
        Tried[static_cast<std::size_t>(Angle / 90)] = true;
    }
    TurnOnce();
    Mode = TLabyrinthMode::Turning;
}

void TLabyrinth::Turn() {
    TurnOnce();
    // Keeps turning until the heading is an axis direction not yet found blocked. With 10-degree
    // steps, that takes nine calls per quarter turn.
    if (Angle % 90 != 0 || Tried[static_cast<std::size_t>(Angle / 90)]) {
        return;
    }
    const long double radians = Angle * Pi / 180;
    // trunc removes the tiny cosine or sine left at exact right angles. Example: at 90 degrees,
    // cos * 16384 is a tiny fraction and gives StepX 0, while sin gives StepY 16384.
    StepX = static_cast<std::int32_t>(std::trunc(std::cos(radians) * QuarterCell));
    StepY = static_cast<std::int32_t>(std::trunc(std::sin(radians) * QuarterCell));
    SignX = Sign(StepX);
    SignY = Sign(StepY);
    Mode = TLabyrinthMode::Walking;
}

void TLabyrinth::TurnOnce() {
    // C++ % keeps the sign of the dividend, so 0 - 10 gives -10, which the loop turns into 350.
    Angle = (Angle + TurnStep) % 360;
    while (Angle < 0) {
        Angle += 360;
    }
}

TRayHit TLabyrinth::CastX(std::int32_t x0, std::int32_t y0, long double tx, long double ty) const {
    return CastAlong(Cells, false, x0, y0, tx, ty);
}

TRayHit TLabyrinth::CastY(std::int32_t x0, std::int32_t y0, long double tx, long double ty) const {
    // Exchanges x and y in both points, so the x loop of CastAlong walks the lines of constant y.
    return CastAlong(Cells, true, y0, x0, ty, tx);
}

TRayHit TLabyrinth::CastRay(std::int32_t x0, std::int32_t y0, long double tx, long double ty) const {
    const TRayHit alongX = CastX(x0, y0, tx, ty);
    const TRayHit alongY = CastY(x0, y0, tx, ty);
    // On equal distances the y-cast result wins. If neither cast hits, alongY is returned with Hit
    // false.
    if (alongX.Hit && alongY.Hit) {
        return alongX.Distance < alongY.Distance ? alongX : alongY;
    }
    return alongX.Hit ? alongX : alongY;
}

void TLabyrinth::Draw(QPainter& painter, const QRect& rect) {
    // The view size is stored before the size check, so it follows even a rectangle too small to
    // draw.
    ViewWidth = rect.width();
    ViewHeight = rect.height();
    const int w = ViewWidth;
    const int h = ViewHeight;
    // The column formula divides by w - 1.
    if (w < 2 || h < 1) {
        return;
    }
    painter.save();
    painter.translate(rect.topLeft());
    painter.setPen(Qt::NoPen);

    // K is a hundredth of a cell. Each column's ray aims at a point K ahead and up to v/2 to one
    // side, so the view spans 2 * atan(tan 60° / 2), about 82 degrees.
    constexpr long double K = 655.36L;
    const long double v = std::tan(Pi / 3) * K;
    // q scales the wall height with the view height h.
    const long double q = std::tan(Pi / 24) * (256000.0L / K) * h;
    const long double a = Angle * Pi / 180;
    const long double cosA = std::cos(a);
    const long double sinA = std::sin(a);
    const long double posX = PosX;
    const long double posY = PosY;
    for (int i = 0; i < w; ++i) {
        // f runs from v/2 at column 0 to -v/2 at the last column, putting the targets on a line
        // across the heading.
        const long double f = (-static_cast<long double>(i) / (w - 1)) * v + v / 2;
        const long double tx = K * cosA - f * sinA + posX;
        const long double ty = K * sinA + f * cosA + posY;
        const TRayHit hit = CastRay(PosX, PosY, tx, ty);
        // Without a hit, top = h / 2 lets the ceiling and floor meet in the middle. An odd h
        // leaves one row for the wall fill, drawn in ShadowColor.
        int top = h / 2;
        if (hit.Hit) {
            const long double t = std::sqrt((tx - posX) * (tx - posX) + (ty - posY) * (ty - posY));
            // The wall height is q * t / (Distance + t), which shrinks as the hit moves away.
            // Example: with h = 200, q is about 10285. In the middle column, a wall one cell away
            // (Distance 65536, t 655.36) is about 102 pixels high, so top is 49.
            const long double exact = (h - q * t / (hit.Distance + t)) / 2;
            // A wall at the walker's feet projects far beyond the view; the part outside is not drawn.
            top = static_cast<int>(std::trunc(std::max(exact, static_cast<long double>(-h))));
        }
        const QColor wall = hit.Hit && hit.ConstantX ? FaceColor : ShadowColor;
        // The ceiling is filled from the top and the floor mirrored from the bottom, each `top`
        // rows high. A top of 0 or less means the wall fills the whole column.
        if (top > 0) {
            painter.fillRect(QRect(i, 0, 1, top), CeilingColor);
            painter.fillRect(QRect(i, h - top, 1, top), FloorColor);
        }
        const int wallTop = std::max(top, 0);
        if (h - 2 * wallTop > 0) {
            painter.fillRect(QRect(i, wallTop, 1, h - 2 * wallTop), wall);
        }
    }

    // The caption is drawn in black in the bottom-right corner, sized by the painter's font.
    const QString text = QString::fromUtf16(ViewText);
    const QFontMetrics metrics(painter.font());
    const int textWidth = metrics.horizontalAdvance(text);
    const int textHeight = metrics.height();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QColor(0, 0, 0));
    painter.drawText(QRect(w - textWidth, h - textHeight, textWidth, textHeight), Qt::AlignLeft | Qt::AlignTop, text);
    // Undoes the translation, pen and brush changes for the caller.
    painter.restore();
}

} // namespace kelvamor
