/*
 * Keeps one process-wide nesting count and the window whose updates the outermost LockRedraw
 * switched off, which the last UnlockRedraw switches back on.
 */
#include "app/base/RedrawLock.h"

#include <QPointer>
#include <QWidget>

namespace kelvamor {

namespace {

int LockCount = 0;
// A QPointer turns null if the window is destroyed while locked, so the last unlock then skips it.
QPointer<QWidget> LockedWindow;

} // namespace

void LockRedraw(QWidget* window) {
    if (LockCount == 0) {
        LockedWindow = window;
        if (window != nullptr)
            window->setUpdatesEnabled(false);
    }
    ++LockCount;
}

void UnlockRedraw() {
    if (LockCount <= 0)
        return;
    --LockCount;
    if (LockCount == 0) {
        if (LockedWindow)
            LockedWindow->setUpdatesEnabled(true);
        LockedWindow = nullptr;
    }
}

int RedrawLockCount() {
    return LockCount;
}

QWidget* RedrawLockedWindow() {
    return LockedWindow.data();
}

} // namespace kelvamor
