#pragma once

#include <vector>

namespace kelvamor {

class TColorLookup;

// Maps the pixels of an image, row by row in serpentine order (left to right, then right to left,
// and so on), to palette indexes. The plain engine maps every pixel to its lookup's answer.
class TDitherEngine {
public:
    TDitherEngine(int width, TColorLookup& lookup);
    virtual ~TDitherEngine() = default;

    // The palette index for the pixel at the current column; the column then moves on.
    virtual int Dither(int red, int green, int blue, int& outRed, int& outGreen, int& outBlue);
    // Ends a row: the direction turns and the column goes to the new row's first pixel.
    virtual void NextLine();

    int Direction() const { return DirectionValue; }
    int Column() const { return ColumnValue; }
    int Width() const { return WidthValue; }

protected:
    TColorLookup& Lookup;
    int DirectionValue = 1;
    int ColumnValue = 0;
    int WidthValue;
};

// Floyd–Steinberg error diffusion in integers: 7/16 of a pixel's error goes to the next pixel of
// its row, 3/16, 5/16 and 1/16 to the pixels behind, below and ahead in the next row (in the
// direction of travel).
class TFloydSteinbergEngine : public TDitherEngine {
public:
    TFloydSteinbergEngine(int width, TColorLookup& lookup);

    int Dither(int red, int green, int blue, int& outRed, int& outGreen, int& outBlue) override;
    void NextLine() override;

private:
    // One colour component's errors: a row of width + 2 entries (entry i + 1 belongs to column i,
    // entries 0 and width + 1 are margins) and the errors carried along the current row.
    struct TErrors {
        std::vector<int> Row;
        int Carried = 0;
        int Below = 0;
        int BelowBehind = 0;
    };
    int Diffused(const TErrors& errors, int component) const;
    void Spread(TErrors& errors, int error);

    TErrors Red, Green, Blue;
    int Pointer = 0;
};

} // namespace kelvamor
