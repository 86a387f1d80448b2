/*
 * Sorts the primary screen's bits per pixel into the colour classes 4, 8 and 24, and caches the
 * result for later calls.
 */
#include "graphics/ScreenColorDepth.h"

#include <QGuiApplication>
#include <QScreen>

namespace kelvamor {

// Example: 1 or 4 bits give 4, 5 to 8 bits give 8, and 16 or 32 bits give 24.
int ClassifyColorDepth(int bitsPerPixel) {
    if (bitsPerPixel <= 4)
        return 4;
    if (bitsPerPixel >= 9)
        return 24;
    return 8;
}

int ScreenColorDepth() {
    // The lambda runs only once. Without a QGuiApplication there is no screen to ask, so the class
    // is 24.
    static const int depth = [] {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return 24;
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? ClassifyColorDepth(screen->depth()) : 24;
    }();
    return depth;
}

} // namespace kelvamor
