/*
 * Supplies the 20-colour default palette and a palette lookup that caches its nearest-entry answer
 * in each 5-bit colour cell, so each cell is searched at most once.
 */
#include "graphics/ColorLookup.h"

#include <cstdlib>

namespace kelvamor {

const TPalette& DefaultPalette() {
    // Built once, on the first call, and shared by every caller.
    static const TPalette palette{qRgb(0, 0, 0),       qRgb(128, 0, 0),     qRgb(0, 128, 0),     qRgb(128, 128, 0),
                                  qRgb(0, 0, 128),     qRgb(128, 0, 128),   qRgb(0, 128, 128),   qRgb(192, 192, 192),
                                  qRgb(192, 220, 192), qRgb(166, 202, 240), qRgb(255, 251, 240), qRgb(160, 160, 164),
                                  qRgb(128, 128, 128), qRgb(255, 0, 0),     qRgb(0, 255, 0),     qRgb(255, 255, 0),
                                  qRgb(0, 0, 255),     qRgb(255, 0, 255),   qRgb(0, 255, 255),   qRgb(255, 255, 255)};
    return palette;
}

TFastColorLookup::TFastColorLookup(const TPalette& palette) {
    // Entries past the 256th are ignored.
    CountValue = int(std::min<qsizetype>(palette.size(), 256));
    for (int i = 0; i < CountValue; ++i)
        Entries[i] = palette[i];
    // -1 marks a cell that no entry has claimed and no lookup has searched yet.
    InverseTable.fill(-1);
    for (int i = 0; i < CountValue; ++i) {
        // Example: entry (200, 100, 50) claims cell 6 * 1024 + 12 * 32 + 25 = 6553.
        std::int16_t& cell = InverseTable[Cell(qRed(Entries[i]), qGreen(Entries[i]), qBlue(Entries[i]))];
        if (cell == -1)
            cell = std::int16_t(i);
    }
}

int TFastColorLookup::Lookup(int red, int green, int blue, int& outRed, int& outGreen, int& outBlue) {
    std::int16_t& cell = InverseTable[Cell(red, green, blue)];
    if (cell == -1) {
        int best = 0;
        // This start exceeds the largest possible distance, 3 * 255 = 765, so the first entry
        // always becomes the first candidate. Ties keep the earlier index because only a strictly
        // smaller distance wins.
        int bestDistance = 196608;
        for (int i = 0; i < CountValue; ++i) {
            const int distance = std::abs(qRed(Entries[i]) - red) + std::abs(qGreen(Entries[i]) - green) +
                                 std::abs(qBlue(Entries[i]) - blue);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        // The answer is stored in the cell, so later colours in the same cell return it without
        // searching.
        cell = std::int16_t(best);
    }
    const QRgb entry = Entries[cell];
    outRed = qRed(entry);
    outGreen = qGreen(entry);
    outBlue = qBlue(entry);
    return cell;
}

} // namespace kelvamor
