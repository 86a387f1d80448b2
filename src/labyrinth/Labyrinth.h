#pragma once

#include <array>
#include <cstdint>

#include <QColor>

#include "labyrinth/RandomGenerator.h"

class QPainter;
class QRect;

namespace kelvamor {

enum class TLabyrinthMode : std::uint8_t { Walking = 0, Blocked = 1, Turning = 2 };

// Where a ray meets a wall: the distance from its start in 16.16 units, and whether the wall lies
// on a grid line of constant x (a "face") or of constant y (a "shadow").
struct TRayHit {
    bool Hit = false;
    long double Distance = 0;
    bool ConstantX = false;
};

// A self-running first-person walk through a 256 x 256 field of random wall blocks. The field
// wraps at its edges in both directions; the walker moves a quarter cell per step, stops half a
// cell before a wall and turns in steps of 10 degrees until a direction not yet tried opens.
// Each frame is cast one ray per pixel column and drawn in three plain fills per column.
class TLabyrinth {
public:
    static constexpr int FieldSize = 256;
    static constexpr std::int32_t CellUnits = 65536;
    static constexpr std::int32_t HalfCell = 32768;
    static constexpr std::int32_t QuarterCell = 16384;
    static constexpr int MaxCastCells = 64;
    static constexpr const char16_t* ViewText = u"It takes only 1.5 KB of the EXE-file, so don't worry ;)";

    // Colours from the application's button face and shadow and the primary screen's depth.
    TLabyrinth();
    // Colours from the given button face and shadow on a screen of screenDepth bits per pixel.
    TLabyrinth(QColor buttonFace, QColor buttonShadow, int screenDepth);

    // Fills the field anew from a clock-seeded generator.
    void Generate();
    // The same from a fixed seed (the walk's later random turns draw from the same generator).
    void Generate(std::uint32_t seed);
    // Advances the walk by one step.
    void Step();
    // Renders the view into rect (whose top-left corner becomes 0, 0) on painter, in the
    // painter's font. A rectangle narrower than two columns draws nothing.
    void Draw(QPainter& painter, const QRect& rect);

    // Casting against the grid from (x0, y0) towards (tx, ty), all in 16.16 units.
    TRayHit CastX(std::int32_t x0, std::int32_t y0, long double tx, long double ty) const;
    TRayHit CastY(std::int32_t x0, std::int32_t y0, long double tx, long double ty) const;
    TRayHit CastRay(std::int32_t x0, std::int32_t y0, long double tx, long double ty) const;

    bool IsWall(int cellX, int cellY) const { return Cells[CellIndex(cellX, cellY)] != 0; }
    void SetWall(int cellX, int cellY, bool wall) { Cells[CellIndex(cellX, cellY)] = wall ? 1 : 0; }
    static int CellIndex(int cellX, int cellY) { return (cellX & 255) * FieldSize + (cellY & 255); }
    // The cell coordinate (0 to 255) of a 16.16 position.
    static int CellOf(std::int32_t position) {
        return static_cast<int>((static_cast<std::uint32_t>(position) >> 16) & 255);
    }

    // The colours the screen would show for a colour, at a depth (bits per pixel).
    static QColor NearestScreenColor(QColor color, int screenDepth);

    std::int32_t Angle = 0;
    std::int32_t PosX = HalfCell;
    std::int32_t PosY = HalfCell;
    std::array<std::uint8_t, FieldSize * FieldSize> Cells{};
    TLabyrinthMode Mode = TLabyrinthMode::Walking;
    QColor CeilingColor;
    QColor FloorColor;
    QColor FaceColor;
    QColor ShadowColor;
    std::int32_t ViewWidth = 0;
    std::int32_t ViewHeight = 0;
    std::int32_t StepX = QuarterCell;
    std::int32_t StepY = 0;
    std::int32_t SignX = 1;
    std::int32_t SignY = 0;
    std::int32_t TurnStep = 10;
    // The directions 0, 90, 180 and 270 found blocked since the last successful step.
    std::array<bool, 4> Tried{};
    TRandomGenerator Generator;

private:
    void SetUpColors(QColor buttonFace, QColor buttonShadow, int screenDepth);
    void FillCells();
    void Walk();
    void Block();
    void Turn();
    void TurnOnce();
};

} // namespace kelvamor
