/*
 * Helpers that construct a label, button or panel with the given parent widget, set the property
 * they name, and return it.
 */
#include "controls/ControlConstruction.h"

#include "controls/WideButton.h"
#include "controls/WideLabel.h"
#include "controls/WidePanel.h"

namespace kelvamor {

TWideLabel* CreateLabelInPanel(TWidePanel* panel, TTextLayout layout) {
    auto* label = new TWideLabel(panel);
    label->SetLayout(layout);
    return label;
}

TWideButton* CreateButton(QWidget* parent, std::function<void()> onClick) {
    auto* button = new TWideButton(parent);
    // The handler is bound with the parent as receiver, so it stops firing once the parent is
    // destroyed.
    button->OnClick.Connect(parent, std::move(onClick));
    return button;
}

TWidePanel* CreatePanelOnPage(QWidget* page) {
    return new TWidePanel(page);
}

} // namespace kelvamor
