#pragma once

#include "controls/WideControl.h"

#include <QProgressBar>

namespace kelvamor {

enum TProgressBarOrientation { pbHorizontal, pbVertical };

// The library's progress bar. The position always lies in the range (a value outside is pulled to
// its nearer end); lowering Min moves the position to the new Min. A maximum below the minimum is
// refused with EInvalidOperation "TWideProgressBar property out of range"; in 16-bit mode values
// outside 0 to 65535 are refused with "Value must be between 0 and 65535". Refused values leave
// everything as it was.
class TWideProgressBar : public TWideWinControl<QProgressBar> {
    Q_OBJECT
public:
    explicit TWideProgressBar(QWidget* parent = nullptr);

    int Min() const { return minimum(); }
    void SetMin(int value) { SetRange(value, maximum()); }
    int Max() const { return maximum(); }
    void SetMax(int value) { SetRange(minimum(), value); }
    void SetRange(int min, int max);
    int Position() const;
    // Moves the bar and draws it at its new position at the next repaint, however small the step.
    void SetPosition(int value);
    int Step() const { return StepValue; }
    void SetStep(int value) { StepValue = value; }
    // Advances the position by Step, wrapping to Min past Max.
    void StepIt();
    TProgressBarOrientation Orientation() const { return orientation() == Qt::Vertical ? pbVertical : pbHorizontal; }
    void SetOrientation(TProgressBarOrientation value);
    // Kept for the callers' sake: the bar is drawn by the platform's style either way.
    bool Smooth() const { return SmoothValue; }
    void SetSmooth(bool value) { SmoothValue = value; }
    // Whether the range and position take any 32-bit value (always, on this platform) or only
    // 0 to 65535.
    bool ThirtyTwoBitMode() const { return ThirtyTwoBitModeValue; }

protected:
    void SetThirtyTwoBitMode(bool value) { ThirtyTwoBitModeValue = value; }

private:
    void CheckSixteenBit(int value) const;

    int StepValue = 10;
    bool SmoothValue = false;
    bool ThirtyTwoBitModeValue = true;
};

} // namespace kelvamor
