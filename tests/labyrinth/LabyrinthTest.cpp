#include "labyrinth/Labyrinth.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <set>

namespace kelvamor {
namespace {

const QColor Face(212, 208, 200);
const QColor Shadow(128, 128, 128);

// A labyrinth with no wall at all, seeded so that its random turns are repeatable.
TLabyrinth EmptyLabyrinth(std::uint32_t seed = 1) {
    TLabyrinth labyrinth(Face, Shadow, 32);
    labyrinth.Generate(seed);
    labyrinth.Cells.fill(0);
    return labyrinth;
}

QImage Render(TLabyrinth& labyrinth, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QPainter painter(&image);
    labyrinth.Draw(painter, QRect(0, 0, width, height));
    return image;
}

TEST(LabyrinthTest, GenerateClearsTheStartCorridorAndWallsAboutOneCellInEight) {
    TLabyrinth labyrinth(Face, Shadow, 32);
    labyrinth.Generate(20050518);
    for (int x = 0; x < 8; ++x) {
        EXPECT_FALSE(labyrinth.IsWall(x, 0)) << x;
    }
    int walls = 0;
    for (const std::uint8_t cell : labyrinth.Cells) {
        ASSERT_LE(cell, 1);
        walls += cell;
    }
    EXPECT_NEAR(walls / 65536.0, 1.0 / 8, 0.01);

    // The same seed gives the same field; another gives another.
    TLabyrinth again(Face, Shadow, 32);
    again.Generate(20050518);
    EXPECT_EQ(again.Cells, labyrinth.Cells);
    again.Generate(20050519);
    EXPECT_NE(again.Cells, labyrinth.Cells);
}

TEST(LabyrinthTest, GeneratorFollowsTheRuntimeFormula) {
    TRandomGenerator generator(0);
    EXPECT_EQ(generator.Random(100), 0u); // seed 1: 1 * 100 >> 32
    EXPECT_EQ(generator.Seed, 1u);
    EXPECT_EQ(generator.Random(1u << 31), 134775814u >> 1); // seed 134775814
    generator.Seed = 0xFFFFFFFFu;
    generator.Random(2);
    EXPECT_EQ(generator.Seed, 0xFFFFFFFFu * 134775813u + 1u);
    EXPECT_LT(MillisecondsOfDayUtc(), 86400000u);
}

TEST(LabyrinthTest, StartsAtTheCentreOfCellZeroLookingAlongX) {
    const TLabyrinth labyrinth(Face, Shadow, 32);
    EXPECT_EQ(labyrinth.Angle, 0);
    EXPECT_EQ(labyrinth.PosX, 32768);
    EXPECT_EQ(labyrinth.PosY, 32768);
    EXPECT_EQ(labyrinth.StepX, 16384);
    EXPECT_EQ(labyrinth.StepY, 0);
    EXPECT_EQ(labyrinth.SignX, 1);
    EXPECT_EQ(labyrinth.SignY, 0);
    EXPECT_EQ(labyrinth.TurnStep, 10);
    EXPECT_EQ(labyrinth.Mode, TLabyrinthMode::Walking);
}

// From the start a wall in cell 8 lets 27 steps through; the 28th puts the walker back to the
// centre of cell 7 and turns it by 10 degrees; eight more turning steps complete the quarter turn.
// Over several seeds both turning senses occur.
TEST(LabyrinthTest, WallAheadStopsHalfACellBeforeAndTurnsNinetyDegreesInNineSteps) {
    std::set<int> senses;
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        TLabyrinth labyrinth = EmptyLabyrinth(seed);
        labyrinth.SetWall(8, 0, true);
        for (int step = 1; step <= 27; ++step) {
            labyrinth.Step();
            ASSERT_EQ(labyrinth.Mode, TLabyrinthMode::Walking) << step;
            ASSERT_EQ(labyrinth.PosX, 32768 + step * 16384);
        }
        labyrinth.Step();
        EXPECT_EQ(labyrinth.PosX, 7 * 65536 + 32768);
        EXPECT_EQ(labyrinth.PosY, 32768);
        EXPECT_EQ(labyrinth.Mode, TLabyrinthMode::Turning);
        ASSERT_TRUE(labyrinth.Angle == 10 || labyrinth.Angle == 350) << labyrinth.Angle;
        EXPECT_TRUE(labyrinth.Tried[0]);
        const int sense = labyrinth.Angle == 10 ? 1 : -1;
        senses.insert(sense);
        for (int step = 2; step <= 9; ++step) {
            labyrinth.Step();
            ASSERT_EQ(labyrinth.Angle % 10, 0);
            ASSERT_GE(labyrinth.Angle, 0);
            ASSERT_LT(labyrinth.Angle, 360);
            ASSERT_EQ(labyrinth.Mode, step < 9 ? TLabyrinthMode::Turning : TLabyrinthMode::Walking) << step;
        }
        EXPECT_EQ(labyrinth.Angle, sense > 0 ? 90 : 270);
        EXPECT_EQ(labyrinth.StepX, 0);
        EXPECT_EQ(labyrinth.StepY, sense * 16384);
        EXPECT_EQ(labyrinth.SignX, 0);
        EXPECT_EQ(labyrinth.SignY, sense);
        // The next step moves along y.
        labyrinth.Step();
        EXPECT_EQ(labyrinth.PosY, 32768 + sense * 16384);
        EXPECT_FALSE(labyrinth.Tried[0]);
    }
    EXPECT_EQ(senses.size(), 2u);
}

// In a dead end both sides are tried in the sense picked at the first wall; the walker turns back.
TEST(LabyrinthTest, DeadEndTurnsBackInOneSense) {
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        TLabyrinth labyrinth = EmptyLabyrinth(seed);
        labyrinth.SetWall(8, 0, true);
        labyrinth.SetWall(7, 1, true);
        labyrinth.SetWall(7, 255, true);
        for (int step = 0; step < 28; ++step) {
            labyrinth.Step();
        }
        const int sense = labyrinth.Angle == 10 ? 1 : -1;
        int steps = 0;
        while (!(labyrinth.Mode == TLabyrinthMode::Walking && labyrinth.Angle == 180) && steps < 100) {
            labyrinth.Step();
            ++steps;
            ASSERT_EQ(labyrinth.TurnStep, sense * 10);
        }
        // 8 turning steps to the side, one step that meets its wall and turns, 8 more to the back.
        EXPECT_EQ(steps, 8 + 1 + 8);
        EXPECT_EQ(labyrinth.PosY, 32768);
        EXPECT_TRUE(labyrinth.Tried[0]);
        EXPECT_TRUE(labyrinth.Tried[sense > 0 ? 1 : 3]);
        labyrinth.Step();
        EXPECT_EQ(labyrinth.PosX, 7 * 65536 + 32768 - 16384);
        EXPECT_FALSE(labyrinth.Tried[0]);
    }
}

TEST(LabyrinthTest, FieldWrapsFromCellZeroToCell255) {
    TLabyrinth labyrinth = EmptyLabyrinth();
    labyrinth.Angle = 180;
    labyrinth.StepX = -16384;
    labyrinth.SignX = -1;
    for (int step = 0; step < 3; ++step) {
        labyrinth.Step();
    }
    EXPECT_EQ(labyrinth.PosX, 32768 - 3 * 16384);
    EXPECT_EQ(TLabyrinth::CellOf(labyrinth.PosX), 255);
    EXPECT_EQ(labyrinth.Mode, TLabyrinthMode::Walking);

    // A wall in cell 255 is the wall just behind cell 0.
    TLabyrinth blocked = EmptyLabyrinth();
    blocked.Angle = 180;
    blocked.StepX = -16384;
    blocked.SignX = -1;
    blocked.SetWall(255, 0, true);
    blocked.Step();
    EXPECT_EQ(blocked.PosX, 32768);
    EXPECT_EQ(blocked.Mode, TLabyrinthMode::Turning);
    EXPECT_TRUE(blocked.Tried[2]);
}

TEST(LabyrinthTest, ColoursComeFromTheButtonFaceWithAFixedSetForFewColours) {
    const TLabyrinth trueColour(QColor(212, 208, 200), QColor(128, 128, 128), 32);
    EXPECT_EQ(trueColour.CeilingColor, QColor(192, 189, 181));
    EXPECT_EQ(trueColour.FloorColor, QColor(233, 228, 220));
    EXPECT_EQ(trueColour.FaceColor, QColor(212, 208, 200));
    EXPECT_EQ(trueColour.ShadowColor, QColor(128, 128, 128));

    // Grey on 16 colours: both the darker and the lighter face become silver.
    const TLabyrinth sixteen(QColor(192, 192, 192), QColor(128, 128, 128), 4);
    EXPECT_EQ(sixteen.CeilingColor, QColor(0, 0, 128));
    EXPECT_EQ(sixteen.FloorColor, QColor(0, 128, 0));
    EXPECT_EQ(sixteen.FaceColor, QColor(192, 192, 192));
    EXPECT_EQ(sixteen.ShadowColor, QColor(128, 128, 128));

    const TLabyrinth white(QColor(255, 255, 255), QColor(0, 0, 0), 24);
    EXPECT_EQ(white.CeilingColor, QColor(231, 231, 231));
    EXPECT_EQ(white.FloorColor, QColor(255, 255, 255)); // 255 * 11 / 10 is limited to 255
}

TEST(LabyrinthTest, ViewWithoutWallsIsHalfCeilingHalfFloor) {
    TLabyrinth labyrinth = EmptyLabyrinth();
    const QImage image = Render(labyrinth, 320, 200);
    EXPECT_EQ(labyrinth.ViewWidth, 320);
    EXPECT_EQ(labyrinth.ViewHeight, 200);
    const int textTop = 200 - QFontMetrics(QApplication::font()).height();
    for (int x = 0; x < 320; ++x) {
        ASSERT_EQ(image.pixelColor(x, 0), labyrinth.CeilingColor) << x;
        ASSERT_EQ(image.pixelColor(x, 99), labyrinth.CeilingColor) << x;
        ASSERT_EQ(image.pixelColor(x, 100), labyrinth.FloorColor) << x;
        ASSERT_EQ(image.pixelColor(x, textTop - 1), labyrinth.FloorColor) << x;
    }
    // The caption sits in the bottom-right corner, in black.
    bool black = false;
    for (int y = textTop; y < 200; ++y) {
        for (int x = 160; x < 320; ++x) {
            black = black || image.pixelColor(x, y) == QColor(0, 0, 0);
        }
    }
    EXPECT_TRUE(black);
    EXPECT_NE(image.pixelColor(0, 199), QColor(0, 0, 0));
}

TEST(LabyrinthTest, WallAheadIsAFaceAndCorridorSidesAreShadows) {
    TLabyrinth labyrinth = EmptyLabyrinth();
    for (int x = 0; x < 256; ++x) {
        labyrinth.SetWall(x, 1, true);
        labyrinth.SetWall(x, 255, true);
    }
    labyrinth.SetWall(3, 0, true);
    const QImage image = Render(labyrinth, 101, 100);
    // The centre column looks 2.5 cells ahead: the wall covers about a fifth of the height.
    EXPECT_EQ(image.pixelColor(50, 38), labyrinth.CeilingColor);
    EXPECT_EQ(image.pixelColor(50, 39), labyrinth.FaceColor);
    EXPECT_EQ(image.pixelColor(50, 60), labyrinth.FaceColor);
    EXPECT_EQ(image.pixelColor(50, 61), labyrinth.FloorColor);
    // The outer columns see the corridor's sides half a cell away.
    EXPECT_EQ(image.pixelColor(0, 50), labyrinth.ShadowColor);
    EXPECT_EQ(image.pixelColor(100, 30), labyrinth.ShadowColor);
    EXPECT_EQ(image.pixelColor(100, 0), labyrinth.CeilingColor);
}

TEST(LabyrinthTest, ViewNarrowerThanTwoColumnsDrawsNothing) {
    TLabyrinth labyrinth = EmptyLabyrinth();
    const QImage one = Render(labyrinth, 1, 50);
    EXPECT_EQ(labyrinth.ViewWidth, 1);
    EXPECT_EQ(one.pixelColor(0, 0), QColor(255, 0, 255));
    EXPECT_EQ(one.pixelColor(0, 49), QColor(255, 0, 255));
    const QImage two = Render(labyrinth, 2, 50);
    EXPECT_EQ(two.pixelColor(1, 0), labyrinth.CeilingColor);
}

// Looking along y the centre column's ray runs almost exactly along a grid line of constant x;
// its crossings with those lines lie beyond any integer range and must count as no hit.
TEST(LabyrinthTest, RayAlongTheGridLinesFindsTheWallAcrossThem) {
    TLabyrinth labyrinth = EmptyLabyrinth();
    labyrinth.SetWall(0, 3, true);
    for (const int angle : {90, 270}) {
        labyrinth.Angle = angle;
        labyrinth.SetWall(0, 253, true);
        const long double dy = angle == 90 ? 655.36L : -655.36L;
        const TRayHit alongX = labyrinth.CastX(32768, 32768, 32768.0L + 1e-9L, 32768 + dy);
        EXPECT_FALSE(alongX.Hit);
        const TRayHit ray = labyrinth.CastRay(32768, 32768, 32768.0L + 1e-9L, 32768 + dy);
        ASSERT_TRUE(ray.Hit);
        EXPECT_FALSE(ray.ConstantX);
        EXPECT_NEAR(static_cast<double>(ray.Distance), 2.5 * 65536, 1.0);
        const QImage image = Render(labyrinth, 101, 100);
        EXPECT_EQ(image.pixelColor(50, 50), labyrinth.ShadowColor);
    }
}

TEST(LabyrinthTest, ApplicationColoursAndAClockSeed) {
    const TLabyrinth labyrinth;
    EXPECT_NE(labyrinth.CeilingColor, labyrinth.FloorColor);
    EXPECT_FALSE(labyrinth.IsWall(0, 0));
}

} // namespace
} // namespace kelvamor
