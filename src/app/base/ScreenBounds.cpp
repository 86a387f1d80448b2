/*
 * Reads the primary screen's size and work area from Qt, falling back to a fixed 800 by 600
 * rectangle when there is no screen, and clamps window rectangles to that size.
 */
#include "app/base/ScreenBounds.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace kelvamor {

QRect PrimaryScreenRect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? QRect(QPoint(0, 0), screen->geometry().size()) : QRect(0, 0, 800, 600);
}

QRect WorkArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

void ClampToScreen(int& left, int& top, int& width, int& height) {
    const QRect screen = PrimaryScreenRect();
    width = std::min(width, screen.width());
    height = std::min(height, screen.height());
    left = std::max(left, 0);
    top = std::max(top, 0);
    // Example on a 1920-wide screen: left 1800 with width 400 becomes left 1520, so the right edge
    // sits at 1920.
    if (left + width > screen.width())
        left = screen.width() - width;
    if (top + height > screen.height())
        top = screen.height() - height;
}

} // namespace kelvamor
