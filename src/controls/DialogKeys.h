#pragma once

#include <Qt>

class QWidget;

namespace kelvamor {

// A control that answers keys its window's focused control left alone: Enter and Escape (the
// default and cancel buttons) and Alt+character (accelerators of labels, buttons, check boxes).
class TDialogKeyTarget {
public:
    virtual ~TDialogKeyTarget() = default;
    // True when the control took the key.
    virtual bool DialogKey(int key, Qt::KeyboardModifiers modifiers);
    virtual bool DialogChar(char16_t character);
};

// Offers the key to every control of the window (not those of other windows it owns), in
// creation order, until one takes it. True when one did.
bool SendDialogKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers);
bool SendDialogChar(QWidget* window, char16_t character);

// Installs the application-wide filter that offers a window's controls each Alt+key press before
// the focused control gets it, and the Enter and Escape presses that reach the window unhandled;
// called by InstallControlLibrary.
void InstallDialogKeyDispatch();

} // namespace kelvamor
