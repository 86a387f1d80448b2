#pragma once

#include <QProxyStyle>

namespace kelvamor {

// The application's style with its fixed-size parts (check-box and radio indicators, scroll bars,
// drop-down arrows, small icons) scaled to the user's scale (ControlScale), so that at 180 % a
// check box's box grows with its caption. Install once: QApplication::setStyle(new TScaledStyle).
class TScaledStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};

} // namespace kelvamor
