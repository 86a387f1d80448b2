/*
 * A page of a page control: it starts hidden and is shown or hidden by its owner, while a flag
 * records whether its tab is in the owner's strip. TabShowingFlag is set only through
 * SetTabShowing, from owner present and TabVisible, and the owner's ShowTab, HideTab and UpdateTab
 * keep the strip in step with it. Page index and tab index differ when tabs are hidden, because
 * TabIndex counts only earlier pages with a shown tab. Destroying or reparenting a page first
 * removes it from its old owner.
 */
#include "controls/WideTabSheet.h"

#include <QShowEvent>
#include <QString>
#include <QTabBar>

#include <exception>
#include <string>

#include "controls/AccelChars.h"
#include "controls/WidePageControl.h"

namespace kelvamor {

TWideTabSheet::TWideTabSheet(QWidget* parent) : TWideWinControl<QWidget>(parent) {
    setVisible(false);
    setAutoFillBackground(false);
}

TWideTabSheet::~TWideTabSheet() {
    if (Owner) {
        // Removes the page from the owner's list before the widget goes away.
        Owner->RemovePage(this);
    }
}

void TWideTabSheet::TextChanged() {
    setAccessibleName(StripAccelChars(Caption()));
    if (TabShowingFlag) {
        Owner->UpdateTab(this);
    }
}

void TWideTabSheet::SetPageControl(TWidePageControl* pageControl) {
    if (pageControl == Owner) {
        return;
    }
    if (Owner) {
        Owner->RemovePage(this);
    }
    setParent(pageControl);
    // The page stays hidden in its new parent until the owner shows it.
    setVisible(false);
    if (pageControl) {
        pageControl->InsertPage(this);
    }
}

int TWideTabSheet::PageIndex() const {
    if (!Owner) {
        return -1;
    }
    for (int i = 0; i < Owner->PageCount(); ++i) {
        if (Owner->Pages(i) == this) {
            return i;
        }
    }
    return -1;
}

void TWideTabSheet::SetPageIndex(int index) {
    if (!Owner) {
        return;
    }
    const int last = Owner->PageCount() - 1;
    if (index > last) {
        // With 3 pages, SetPageIndex(3) gives "3 is an invalid PageIndex value.  PageIndex must be
        // between 0 and 2"; a page without an owner ignores the call.
        throw EListError(std::to_string(index) + " is an invalid PageIndex value.  PageIndex must be between 0 and " +
                         std::to_string(last));
    }
    if (index < 0) {
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    }
    Owner->MovePage(this, index);
}

int TWideTabSheet::TabIndex() const {
    if (!TabShowingFlag) {
        return -1;
    }
    int index = 0;
    // Pages A (tab hidden), B and C give C the tab index 1.
    for (int i = 0; i < Owner->PageCount() && Owner->Pages(i) != this; ++i) {
        if (Owner->Pages(i)->TabShowingFlag) {
            ++index;
        }
    }
    return index;
}

void TWideTabSheet::SetTabVisible(bool visible) {
    if (visible != TabVisibleFlag) {
        TabVisibleFlag = visible;
        UpdateTabShowing();
    }
}

void TWideTabSheet::SetImageIndex(int index) {
    if (index != Image) {
        Image = index;
        if (TabShowingFlag) {
            Owner->UpdateTab(this);
        }
    }
}

void TWideTabSheet::SetHighlighted(bool highlighted) {
    HighlightedFlag = highlighted;
    if (TabShowingFlag) {
        Owner->UpdateTab(this);
    }
}

void TWideTabSheet::SetBorderWidth(int width) {
    Border = width;
    setContentsMargins(width, width, width, width);
}

void TWideTabSheet::UpdateTabShowing() {
    SetTabShowing(Owner != nullptr && TabVisibleFlag);
}

void TWideTabSheet::SetTabShowing(bool showing) {
    if (showing == TabShowingFlag) {
        return;
    }
    if (showing) {
        TabShowingFlag = true;
        Owner->ShowTab(this);
    } else {
        // The index is read before the flag clears, because TabIndex returns -1 once it is false,
        // and HideTab needs the old position.
        const int index = TabIndex();
        TabShowingFlag = false;
        Owner->HideTab(this, index);
    }
}

void TWideTabSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show and hide events from the window system, such as minimising the window, do not fire
    // OnShow or OnHide.
    if (!event->spontaneous()) {
        Notify(OnShow);
    }
}

void TWideTabSheet::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) {
        Notify(OnHide);
    }
}

void TWideTabSheet::Notify(const TNotifyEvent& handler) {
    if (!handler) {
        return;
    }
    // A failing handler must not stop the page switch that showed or hid the page.
    try {
        handler(this);
    } catch (const std::exception& error) {
        qWarning("%s", error.what());
    }
}

} // namespace kelvamor
