#pragma once

#include <functional>
#include <string>

#include <QWidget>

#include "controls/ControlEvent.h"
#include "controls/WideControl.h"

namespace kelvamor {

class TWidePageControl;

// One page of a page control, with the UTF-16 caption its tab shows. A sheet belongs to at most
// one page control; only the active page is visible.
class TWideTabSheet : public TWideWinControl<QWidget>, public TAccessibleControl {
public:
    using TNotifyEvent = TControlEvent<void(QObject* sender)>;

    explicit TWideTabSheet(QWidget* parent = nullptr);
    ~TWideTabSheet() override;

    QAccessible::Role AccessibleRole() const override { return QAccessible::PageTab; }
    // A showing tab takes the new caption; screen readers get it without accelerator markers.
    void TextChanged() override;

    TWidePageControl* PageControl() const { return Owner; }
    // Leaves the old page control and becomes the last page of the new one (nullptr: of none).
    void SetPageControl(TWidePageControl* pageControl);
    // The position in the page control's page list, -1 without a page control.
    int PageIndex() const;
    // Moves the page (and its tab); beyond the last page or negative raises EListError.
    void SetPageIndex(int index);
    // The sheet's tab among the showing tabs, -1 when its tab does not show.
    int TabIndex() const;
    bool TabVisible() const { return TabVisibleFlag; }
    void SetTabVisible(bool visible);
    bool TabShowing() const { return TabShowingFlag; }
    int ImageIndex() const { return Image; }
    void SetImageIndex(int index);
    bool Highlighted() const { return HighlightedFlag; }
    void SetHighlighted(bool highlighted);
    // The inner margin around the page's controls.
    int BorderWidth() const { return Border; }
    void SetBorderWidth(int width);

    TNotifyEvent OnShow;
    TNotifyEvent OnHide;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class TWidePageControl;

    void UpdateTabShowing();
    void SetTabShowing(bool showing);
    void Notify(const TNotifyEvent& handler);

    int Image = 0;
    TWidePageControl* Owner = nullptr;
    bool TabVisibleFlag = true;
    bool TabShowingFlag = false;
    bool HighlightedFlag = false;
    int Border = 0;
};

} // namespace kelvamor
