#pragma once

#include <QImage>
#include <QPainter>

namespace kelvamor {

class TDIB;

// Drawing on a TDIB with a QPainter, for as long as the canvas lives. The TDIB's pixels become its
// own first, so copies that shared them stay as they were. 16-, 24- and 32-bit images are drawn on
// directly; 1-, 4- and 8-bit images are drawn on a 32-bit copy whose pixels go back, each as the
// nearest entry of the image's colour table, when the canvas ends. On an empty TDIB the painter
// is not active and nothing is drawn.
class TDIBCanvas {
public:
    explicit TDIBCanvas(TDIB& dib);
    ~TDIBCanvas();
    TDIBCanvas(const TDIBCanvas&) = delete;
    TDIBCanvas& operator=(const TDIBCanvas&) = delete;

    QPainter& Painter() { return PainterValue; }

private:
    TDIB& Target;
    QImage Work; // the 32-bit copy of an indexed image
    QPainter PainterValue;
};

} // namespace kelvamor
