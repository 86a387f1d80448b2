/*
 * Pages sit in PageList in page order, while the tab list holds only the pages whose tab shows,
 * each tab storing its page pointer; so a tab index and a page index differ once tabs are hidden.
 * A selection goes through SelectTab and then Change, which maps the selected tab back to its page
 * (UpdateActivePage), and ChangeActivePage shows that page and hides the previous one.
 * TWideTabSheet, as a friend, calls the private insert, remove, move, show and hide members to
 * keep both lists and its Owner link in step.
 */
#include "controls/WidePageControl.h"

#include <QApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QTabBar>

#include <algorithm>

#include "controls/AccelChars.h"
#include "controls/WideTabSheet.h"

namespace kelvamor {

namespace {

bool CanTakeFocus(const QWidget* widget) {
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) != 0;
}

// Gives the focus to the first control of the page in tab order; false when it has none.
bool FocusFirstControl(QWidget* page) {
    // The focus chain runs on past the page's children, so only descendants of the page count. The
    // guard ends the walk if the chain never returns to the page.
    QWidget* widget = page->nextInFocusChain();
    for (int guard = 0; widget != page && guard < 10000; ++guard, widget = widget->nextInFocusChain()) {
        if (page->isAncestorOf(widget) && CanTakeFocus(widget)) {
            widget->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

} // namespace

TWidePageControl::TWidePageControl(QWidget* parent) : TWideTabControl(parent) {
    const auto bind = [this](const QKeySequence& keys, bool forward) {
        auto* shortcut = new QShortcut(keys, this);
        // WidgetWithChildrenShortcut makes the keys act only while the focus is in this control or
        // one of its children.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, this, [this, forward] { SelectNextPage(forward); });
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_Tab), true);
    // X11 reports Shift+Tab as Backtab with Shift held; Qt's shortcut map tries Shift+Tab for that
    // too, while a shortcut made of Backtab never matches what a real keyboard produces.
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), false);
}

TWidePageControl::~TWidePageControl() {
    // The pages are destroyed after this part of the control; they must not call back.
    for (TWideTabSheet* page : PageList) {
        page->Owner = nullptr;
        page->TabShowingFlag = false;
    }
    PageList.clear();
    Active = nullptr;
}

TWideTabSheet* TWidePageControl::Pages(int index) const {
    return index >= 0 && index < PageCount() ? PageList[static_cast<std::size_t>(index)] : nullptr;
}

int TWidePageControl::ActivePageIndex() const {
    return Active ? Active->PageIndex() : -1;
}

void TWidePageControl::SetActivePageIndex(int index) {
    SetActivePage(Pages(index));
}

void TWidePageControl::SetActivePage(TWideTabSheet* page) {
    // A sheet is ignored unless this control owns it. ChangeActivePage leaves Active equal to
    // page, and the tab bar selection then follows it.
    if (page && page->Owner != this) {
        return;
    }
    ChangeActivePage(page);
    if (!page) {
        SelectTab(-1);
    } else if (page == Active) {
        SelectTab(page->TabIndex());
    }
}

TWideTabSheet* TWidePageControl::FindNextPage(TWideTabSheet* current, bool forward, bool checkTabVisible) const {
    const int count = PageCount();
    if (count == 0) {
        return nullptr;
    }
    const auto found = std::find(PageList.begin(), PageList.end(), current);
    // If current is not in the list, the search starts so that the first page checked is index 0
    // going forward and the last page going backward. The loop checks each page once and ends at
    // current itself: with 3 pages and current at 1, forward checks 2, 0, then 1. So a lone
    // visible page returns itself.
    int start = found == PageList.end() ? (forward ? count - 1 : 0) : static_cast<int>(found - PageList.begin());
    int i = start;
    do {
        i = forward ? (i + 1) % count : (i + count - 1) % count;
        TWideTabSheet* page = PageList[static_cast<std::size_t>(i)];
        if (!checkTabVisible || page->TabVisible()) {
            return page;
        }
    } while (i != start);
    return nullptr;
}

void TWidePageControl::SelectNextPage(bool forward) {
    TWideTabSheet* page = FindNextPage(Active, forward, true);
    // CanChange can veto the move; Change then makes the selected tab's page active and notifies.
    if (page && page != Active && CanChange()) {
        SelectTab(page->TabIndex());
        Change();
    }
}

bool TWidePageControl::DialogChar(char16_t character) {
    // The first matching page with a showing, selectable tab wins. The key counts as handled even
    // when CanChange refuses.
    for (TWideTabSheet* page : PageList) {
        if (page->TabShowing() && MatchesAccelChar(character, page->Caption()) && CanShowTab(page->TabIndex()) &&
            isEnabled() && isVisible()) {
            if (CanChange()) {
                SelectTab(page->TabIndex());
                Change();
            }
            return true;
        }
    }
    return false;
}

TWideTabSheet* TWidePageControl::PageOfTab(int tabIndex) const {
    if (tabIndex < 0) {
        return nullptr;
    }
    // Tab indexes count only pages whose tab shows: with pages A (shown), B (hidden) and C
    // (shown), tab 1 is C.
    int index = 0;
    for (TWideTabSheet* page : PageList) {
        if (page->TabShowing()) {
            if (index == tabIndex) {
                return page;
            }
            ++index;
        }
    }
    return nullptr;
}

bool TWidePageControl::CanShowTab(int index) const {
    const TWideTabSheet* page = PageOfTab(index);
    // A tab can be picked only when its page is enabled.
    return page != nullptr && page->isEnabled();
}

int TWidePageControl::GetImageIndex(int index) const {
    // An OnGetImageIndex handler overrides the page's own ImageIndex.
    if (OnGetImageIndex) {
        return TWideTabControl::GetImageIndex(index);
    }
    const TWideTabSheet* page = PageOfTab(index);
    return page ? page->ImageIndex() : -1;
}

void TWidePageControl::Change() {
    // The page follows the tab before the base Change runs, so its handlers already see the new
    // active page.
    UpdateActivePage();
    TWideTabControl::Change();
}

void TWidePageControl::UpdateActivePage() {
    const int tab = TabIndex();
    // The tab's object is the page pointer that ShowTab stored.
    SetActivePage(tab >= 0 ? reinterpret_cast<TWideTabSheet*>(Tabs().GetObject(tab)) : nullptr);
}

void TWidePageControl::AlignPages() {
    const QRect area = DisplayRect();
    for (TWideTabSheet* page : PageList) {
        page->setGeometry(area);
    }
}

void TWidePageControl::InsertPage(TWideTabSheet* page) {
    PageList.push_back(page);
    page->Owner = this;
    page->setGeometry(DisplayRect());
    page->UpdateTabShowing();
}

void TWidePageControl::RemovePage(TWideTabSheet* page) {
    // The next page is found while the page is still in the list. If it is the page itself (the
    // only page with a showing tab), none follows. Whether or not the removed page was active,
    // next becomes the active page afterwards.
    TWideTabSheet* next = FindNextPage(page, true, true);
    if (next == page) {
        next = nullptr;
    }
    page->SetTabShowing(false);
    page->Owner = nullptr;
    PageList.erase(std::remove(PageList.begin(), PageList.end(), page), PageList.end());
    if (Active == page) {
        Active = nullptr;
        page->setVisible(false);
    }
    SetActivePage(next);
}

void TWidePageControl::MovePage(TWideTabSheet* page, int index) {
    // The tab index is read before the move, and page->TabIndex() after the move gives the tab's
    // new place. The active tab is selected again because moving tabs changes the selected index.
    // A page without a tab only changes places in PageList.
    const int tab = page->TabIndex();
    PageList.erase(std::remove(PageList.begin(), PageList.end(), page), PageList.end());
    PageList.insert(PageList.begin() + index, page);
    if (tab >= 0) {
        Tabs().Move(tab, page->TabIndex());
        if (Active) {
            SelectTab(Active->TabIndex());
        }
    }
}

void TWidePageControl::ShowTab(TWideTabSheet* page) {
    // The page pointer is stored as the tab's object so UpdateActivePage can map the tab back to
    // the page.
    Tabs().InsertObject(page->TabIndex(), page->Caption().toStdU16String(), reinterpret_cast<TListValue>(page));
    UpdateTab(page);
    UpdateActivePage();
}

void TWidePageControl::HideTab(TWideTabSheet* page, int index) {
    const bool wasActive = page == Active;
    Tabs().Delete(index);
    if (wasActive) {
        // The selection goes to the tab that now holds the same index, or to the last one:
        // removing tab 2 of 3 selects min(2, 1) = 1, and removing the only tab selects -1, i.e.
        // none.
        SelectTab(std::min(index, Tabs().GetCount() - 1));
    }
    UpdateActivePage();
}

void TWidePageControl::UpdateTab(TWideTabSheet* page) {
    const int index = page->TabIndex();
    if (index < 0) {
        return;
    }
    Tabs().Put(index, page->Caption().toStdU16String());
    // An invalid QColor returns the tab to the tab bar's default text colour.
    TabBar()->setTabTextColor(index, page->Highlighted() ? palette().color(QPalette::Highlight) : QColor());
}

void TWidePageControl::ChangeActivePage(TWideTabSheet* page) {
    if (page == Active) {
        return;
    }
    TWideTabSheet* old = Active;
    QWidget* focus = QApplication::focusWidget();
    // Checked before any change, because hiding the old page would take the focus away with it.
    const bool hadFocus = old && focus && (old == focus || old->isAncestorOf(focus));
    // The new page is placed, raised and shown before the old one is hidden, and the focus moves
    // into it (or onto the control itself when it has nothing focusable), so the focus never stays
    // on a hidden widget.
    if (page) {
        page->setGeometry(DisplayRect());
        page->raise();
        page->setVisible(true);
        if (hadFocus && !FocusFirstControl(page)) {
            setFocus(Qt::OtherFocusReason);
        }
    }
    Active = page;
    if (old) {
        old->setVisible(false);
    }
}

} // namespace kelvamor
