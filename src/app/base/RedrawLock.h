#pragma once

class QWidget;

namespace kelvamor {

// A nested lock against repainting. Only one window is locked at a time: the first LockRedraw
// locks its window, nested ones (of any window) only count, and the last UnlockRedraw unlocks.
void LockRedraw(QWidget* window);
// More unlocks than locks are ignored.
void UnlockRedraw();
int RedrawLockCount();
// The window locked now, or nullptr.
QWidget* RedrawLockedWindow();

} // namespace kelvamor
