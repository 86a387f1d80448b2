#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>

namespace kelvamor {

// Text-format flags of WideDrawText, with the values the program's layouts were written for.
inline constexpr unsigned DT_TOP = 0x0;
inline constexpr unsigned DT_LEFT = 0x0;
inline constexpr unsigned DT_CENTER = 0x1;
inline constexpr unsigned DT_RIGHT = 0x2;
inline constexpr unsigned DT_VCENTER = 0x4;
inline constexpr unsigned DT_BOTTOM = 0x8;
inline constexpr unsigned DT_WORDBREAK = 0x10;
inline constexpr unsigned DT_SINGLELINE = 0x20;
inline constexpr unsigned DT_EXPANDTABS = 0x40;
inline constexpr unsigned DT_NOCLIP = 0x100;
inline constexpr unsigned DT_CALCRECT = 0x400;
inline constexpr unsigned DT_NOPREFIX = 0x800;
inline constexpr unsigned DT_RTLREADING = 0x20000;

// The canvas is a QPainter: its font, pen (text colour) and background mode are used as they are.

// Draws text with its top-left corner at (x, y).
void WideCanvasTextOut(QPainter& canvas, int x, int y, const QString& text);
// Advance width and line height of the text in the canvas's font (an empty text is one line high).
QSize WideCanvasTextExtent(const QPainter& canvas, const QString& text);
int WideCanvasTextWidth(const QPainter& canvas, const QString& text);
int WideCanvasTextHeight(const QPainter& canvas, const QString& text);

// Draws (or with DT_CALCRECT measures) the first `length` units of text (-1: all of it) in rect.
// Lines end at CR LF, LF or CR; "&" marks the accelerator unless DT_NOPREFIX. With DT_CALCRECT
// nothing is drawn, rect keeps its top-left corner and gets the text's height and, when
// adjustWidth is set, the width of its widest line. Returns the height of the text.
int WideDrawText(QPainter& canvas, const QString& text, int length, bool adjustWidth, unsigned format, QRect& rect);

// A canvas for measuring outside painting (the screen's resolution, nothing visible).
class TMeasureCanvas {
public:
    explicit TMeasureCanvas(const QFont& font);
    TMeasureCanvas(const TMeasureCanvas&) = delete;
    TMeasureCanvas& operator=(const TMeasureCanvas&) = delete;

    QPainter& Canvas() { return Painter; }

private:
    QImage Surface;
    QPainter Painter;
};

} // namespace kelvamor
