#pragma once

#include "controls/ControlTypes.h"

#include <functional>

class QWidget;

namespace kelvamor {

class TWideButton;
class TWideLabel;
class TWidePanel;

// The construction routines of windows that build their controls in code (the about window):
// each creates the control as a child of the given parent, sets what it names, and returns it.

TWideLabel* CreateLabelInPanel(TWidePanel* panel, TTextLayout layout);
TWideButton* CreateButton(QWidget* parent, std::function<void()> onClick);
TWidePanel* CreatePanelOnPage(QWidget* page);

} // namespace kelvamor
