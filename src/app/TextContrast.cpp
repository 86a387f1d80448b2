#include "app/TextContrast.h"

#include <algorithm>
#include <cmath>

namespace kelvamor {

namespace {

double LinearComponent(int component) {
    const double value = component / 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

QColor Mix(const QColor& from, const QColor& to, double share) {
    const auto mixed = [share](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * share)); };
    return QColor(mixed(from.red(), to.red()), mixed(from.green(), to.green()), mixed(from.blue(), to.blue()));
}

// The colour on the way from `from` to `to` nearest to `from` whose contrast on the background
// reaches the minimum; the contrast grows along the way, and `to` reaches it.
QColor FirstReadableOnTheWay(const QColor& background, const QColor& from, const QColor& to, double minimum) {
    double low = 0.0;
    double high = 1.0;
    for (int step = 0; step < 24; ++step) {
        const double middle = (low + high) / 2;
        (ContrastRatio(background, Mix(from, to, middle)) >= minimum ? high : low) = middle;
    }
    // Rounding to whole components may land a shade short: step on until it does not.
    QColor found = Mix(from, to, high);
    for (double share = high; ContrastRatio(background, found) < minimum && share < 1.0;) {
        share = std::min(1.0, share + 1.0 / 255);
        found = Mix(from, to, share);
    }
    return found;
}

} // namespace

double RelativeLuminance(const QColor& color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * LinearComponent(rgb.red()) + 0.7152 * LinearComponent(rgb.green()) +
           0.0722 * LinearComponent(rgb.blue());
}

double ContrastRatio(const QColor& first, const QColor& second) {
    const double a = RelativeLuminance(first);
    const double b = RelativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor ReadableTextColor(const QColor& background, const QColor& text, double minimum, double target) {
    const QColor base = background.toRgb();
    const QColor wanted = text.toRgb();
    if (ContrastRatio(base, wanted) >= minimum) {
        return wanted;
    }
    target = std::max(target, minimum);
    const QColor white(255, 255, 255);
    const QColor black(0, 0, 0);
    const bool lighter = RelativeLuminance(wanted) > RelativeLuminance(base);
    const QColor sameSide = lighter ? white : black;
    if (ContrastRatio(base, sameSide) >= target) {
        return FirstReadableOnTheWay(base, wanted, sameSide, target);
    }
    const QColor otherSide = lighter ? black : white;
    if (ContrastRatio(base, otherSide) >= target) {
        return FirstReadableOnTheWay(base, base, otherSide, target);
    }
    // Nothing reaches the target on this background: the most contrast there is.
    return ContrastRatio(base, white) > ContrastRatio(base, black) ? white : black;
}

} // namespace kelvamor
