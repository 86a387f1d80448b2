#pragma once

#include <QRect>

namespace kelvamor {

// Keeps a window rectangle on the primary screen: width and height at most the screen's, then
// left and top at least 0, then moved back so that the right and bottom edges are on the screen.
void ClampToScreen(int& left, int& top, int& width, int& height);

// The primary screen's size (origin 0, 0) and its work area (without panels and task bars).
QRect PrimaryScreenRect();
QRect WorkArea();

} // namespace kelvamor
