#pragma once

#include "controls/ControlEvent.h"
#include "controls/WideControl.h"

#include <QColor>
#include <QPainter>

#include <functional>

namespace kelvamor {

// A drawing surface that hands its painting to OnPaint, with its font and Color as the canvas's
// font and brush. Without OnPaint it paints nothing, not even a background.
class TWidePaintBox : public TWideGraphicControl {
    Q_OBJECT
public:
    explicit TWidePaintBox(QWidget* parent = nullptr);

    // ParentColor (the default) takes the parent's window colour.
    QColor Color() const { return ParentColorValue ? palette().color(QPalette::Window) : ColorValue; }
    void SetColor(const QColor& value);
    bool ParentColor() const { return ParentColorValue; }
    void SetParentColor(bool value);

    TControlEvent<void(QPainter& canvas)> OnPaint;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool ParentColorValue = true;
    QColor ColorValue;
};

} // namespace kelvamor
