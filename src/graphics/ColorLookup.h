#pragma once

#include <QList>
#include <QRgb>

#include <array>
#include <cstdint>

namespace kelvamor {

// A palette: up to 256 colours, the index is the pixel value.
using TPalette = QList<QRgb>;

// The 20 static colours of the default system palette: 0 to 9 the dark ones, 10 to 19 the light ones.
const TPalette& DefaultPalette();

// Maps a colour to a palette index and that entry's colour.
class TColorLookup {
public:
    virtual ~TColorLookup() = default;
    virtual int Lookup(int red, int green, int blue, int& outRed, int& outGreen, int& outBlue) = 0;
};

// A lookup with an inverse table of 32768 cells, one per 5-bit red, green and blue triple. Each
// palette entry claims its own cell (the first entry of a cell wins); any other cell is searched
// for the nearest entry (smallest sum of absolute differences, the first of equals) when a colour
// first falls into it, and keeps the answer for every later colour of the cell.
class TFastColorLookup : public TColorLookup {
public:
    explicit TFastColorLookup(const TPalette& palette);
    int Lookup(int red, int green, int blue, int& outRed, int& outGreen, int& outBlue) override;

    int Count() const { return CountValue; }
    static int Cell(int red, int green, int blue) { return (blue / 8) * 1024 + (green / 8) * 32 + red / 8; }

private:
    std::array<QRgb, 256> Entries{};
    int CountValue = 0;
    std::array<std::int16_t, 32768> InverseTable;
};

} // namespace kelvamor
