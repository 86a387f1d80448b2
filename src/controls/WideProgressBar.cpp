#include "controls/WideProgressBar.h"

#include "controls/ControlErrors.h"

#include <QStyle>

#include <algorithm>

namespace kelvamor {

TWideProgressBar::TWideProgressBar(QWidget* parent) : TWideWinControl<QProgressBar>(parent) {
    setTextVisible(false);
    setRange(0, 100);
    setValue(0);
    resize(150, style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
}

void TWideProgressBar::CheckSixteenBit(int value) const {
    if (!ThirtyTwoBitModeValue && (value < 0 || value > 65535))
        throw Exception("Value must be between 0 and 65535");
}

void TWideProgressBar::SetRange(int min, int max) {
    if (max < min)
        throw EInvalidOperation("TWideProgressBar property out of range");
    CheckSixteenBit(min);
    CheckSixteenBit(max);
    if (min == minimum() && max == maximum())
        return;
    const int oldMin = minimum();
    const int oldPosition = Position();
    setRange(min, max);
    setValue(min < oldMin ? min : std::clamp(oldPosition, min, max));
}

int TWideProgressBar::Position() const {
    return std::clamp(value(), minimum(), maximum());
}

void TWideProgressBar::SetPosition(int value) {
    CheckSixteenBit(value);
    const int position = std::clamp(value, minimum(), maximum());
    if (position == this->value())
        return;
    setValue(position);
    // Qt repaints a bar without text only once the chunk has grown by several pixels, so that on
    // a wide range the bar trails its value; every step is drawn here (updates are merged).
    update();
}

void TWideProgressBar::StepIt() {
    const long long next = static_cast<long long>(Position()) + StepValue;
    setValue(next > maximum() ? minimum() : static_cast<int>(std::max<long long>(next, minimum())));
}

void TWideProgressBar::SetOrientation(TProgressBarOrientation value) {
    if (value == Orientation())
        return;
    setOrientation(value == pbVertical ? Qt::Vertical : Qt::Horizontal);
}

} // namespace kelvamor
