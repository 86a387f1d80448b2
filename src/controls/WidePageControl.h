#pragma once

#include <vector>

#include "controls/WideTabControl.h"

namespace kelvamor {

class TWideTabSheet;

// A tab control whose tabs belong to pages: picking a tab shows its page and hides the one before.
// Ctrl+Tab and Ctrl+Shift+Tab, while the focus is inside the control, go to the next and the
// previous page whose tab shows.
class TWidePageControl : public TWideTabControl {
public:
    explicit TWidePageControl(QWidget* parent = nullptr);
    ~TWidePageControl() override;

    int PageCount() const { return static_cast<int>(PageList.size()); }
    // nullptr for an index out of range.
    TWideTabSheet* Pages(int index) const;
    TWideTabSheet* ActivePage() const { return Active; }
    // A sheet of another page control is ignored; nullptr leaves no page active.
    void SetActivePage(TWideTabSheet* page);
    int ActivePageIndex() const;
    // A valid index selects that page, any other selects none.
    void SetActivePageIndex(int index);
    // The next (or previous) page with a showing tab after the active one, round the end; selected
    // when it differs from the active page and OnChanging allows.
    void SelectNextPage(bool forward);
    // The next (or previous) page after current round the end, with a visible tab if asked; nullptr
    // without pages.
    TWideTabSheet* FindNextPage(TWideTabSheet* current, bool forward, bool checkTabVisible) const;

    bool DialogChar(char16_t character) override;

protected:
    bool CanShowTab(int index) const override;
    int GetImageIndex(int index) const override;
    void Change() override;
    void AlignPages() override;
    virtual void UpdateActivePage();

private:
    friend class TWideTabSheet;

    void InsertPage(TWideTabSheet* page);
    void RemovePage(TWideTabSheet* page);
    void MovePage(TWideTabSheet* page, int index);
    void ShowTab(TWideTabSheet* page);
    void HideTab(TWideTabSheet* page, int index);
    void UpdateTab(TWideTabSheet* page);
    void ChangeActivePage(TWideTabSheet* page);
    TWideTabSheet* PageOfTab(int tabIndex) const;

    std::vector<TWideTabSheet*> PageList;
    TWideTabSheet* Active = nullptr;
};

} // namespace kelvamor
