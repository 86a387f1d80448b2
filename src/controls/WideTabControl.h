#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QIcon>
#include <QList>
#include <QWidget>

#include "controls/ControlErrors.h"
#include "controls/ControlEvent.h"
#include "controls/DialogKeys.h"
#include "controls/WideControl.h"
#include "controls/WideTabStrings.h"

class QPainter;
class QStyleOptionTabWidgetFrame;
class QTabBar;

namespace kelvamor {

enum class TTabStyle { tsTabs, tsButtons, tsFlatButtons };
enum class TTabPosition { tpTop, tpBottom, tpLeft, tpRight };

class TWideTabBar;

// A strip of tabs with UTF-16 captions above (or beside) a framed display area. The caller decides
// what the display area shows; OnChange tells it that the user picked another tab (setting
// TabIndex does not). OnChanging can refuse the change before it happens. Alt with a tab's
// accelerator picks that tab.
class TWideTabControl : public TWideWinControl<QWidget>, public TAccessibleControl, public TDialogKeyTarget {
public:
    using TNotifyEvent = TControlEvent<void(QObject* sender)>;
    using TTabChangingEvent = TControlEvent<void(QObject* sender, bool& allowChange)>;
    using TDrawTabEvent =
        TControlEvent<void(TWideTabControl* control, int tabIndex, QPainter& painter, const QRect& rect, bool active)>;
    using TTabGetImageEvent = TControlEvent<void(QObject* sender, int tabIndex, int& imageIndex)>;

    explicit TWideTabControl(QWidget* parent = nullptr);
    ~TWideTabControl() override;

    QAccessible::Role AccessibleRole() const override { return QAccessible::PageTabList; }

    TWideTabStrings& Tabs() { return TabStrings; }
    const TWideTabStrings& Tabs() const { return TabStrings; }
    // The selected tab, -1 for none (then no tab is drawn as the current one). Setting it selects
    // without OnChanging and OnChange.
    int TabIndex() const { return SelectedTab; }
    void SetTabIndex(int index);

    int BorderSize() const { return DisplayBorder; }
    void SetBorderSize(int size);
    bool HotTrack() const { return HotTracking; }
    void SetHotTrack(bool hotTrack);
    // The pictures of the tabs, by image index; an index without a picture shows none.
    const QList<QIcon>& Images() const { return ImageList; }
    void SetImages(const QList<QIcon>& images);
    // Stored only: the strip always keeps its tabs on one line and scrolls them. Switching it off
    // while the tabs stand at the left or right raises EListError.
    bool MultiLine() const { return MultiLineTabs; }
    void SetMultiLine(bool multiLine);
    // Stored only: one tab is selected at a time whatever the flag says.
    bool MultiSelect() const { return MultiSelectTabs; }
    void SetMultiSelect(bool multiSelect) { MultiSelectTabs = multiSelect; }
    bool OwnerDraw() const { return OwnerDrawTabs; }
    void SetOwnerDraw(bool ownerDraw);
    // Stored only: tabs keep the width of their captions (or TabWidth) on their one line.
    bool RaggedRight() const { return RaggedRightTabs; }
    void SetRaggedRight(bool raggedRight) { RaggedRightTabs = raggedRight; }
    // Stored only, as MultiLine: no line of tabs moves to the opposite side. Switching it on also
    // switches MultiLine on.
    bool ScrollOpposite() const { return ScrollOppositeTabs; }
    void SetScrollOpposite(bool scrollOpposite);
    TTabStyle Style() const { return TabStyle; }
    // Buttons only on top: EInvalidOperation otherwise.
    void SetStyle(TTabStyle style);
    TTabPosition TabPosition() const { return Position; }
    // Another position than the top only with the tabs style: EInvalidOperation otherwise.
    void SetTabPosition(TTabPosition position);
    int TabWidth() const { return FixedTabWidth; }
    // Negative sizes raise EInvalidOperation, named after the control's own class; 0 lets the
    // caption decide.
    void SetTabWidth(int width);
    int TabHeight() const { return FixedTabHeight; }
    void SetTabHeight(int height);
    bool TabStop() const;
    void SetTabStop(bool tabStop);

    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;
    TDrawTabEvent OnDrawTab;
    TTabGetImageEvent OnGetImageIndex;

    // The area inside the frame below the tabs, less BorderSize on every side: where pages go.
    QRect DisplayRect() const;
    // Places the strip and the pages for the control's current size (also while it is hidden, when
    // Qt holds its resize event back until it is shown).
    void Realign() { TabsChanged(); }
    // The strip (for tests and the hint of a single tab).
    QTabBar* TabBar() const;
    // The first tab whose caption's accelerator is this character selects itself (when it can
    // show and OnChanging allows). True when a tab matched, changed or not.
    bool DialogChar(char16_t character) override;

protected:
    virtual bool CanShowTab(int index) const;
    virtual void DrawTab(int index, QPainter& painter, const QRect& rect, bool active);
    virtual int GetImageIndex(int index) const;
    virtual bool CanChange();
    virtual void Change();
    // Places the strip and every child page after the tabs or the size changed.
    virtual void TabsChanged();
    // Called after each tab picture refresh and layout; the page control places its pages here.
    virtual void AlignPages() {}

    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

    // Selects a tab as the program does (no OnChanging, no OnChange).
    void SelectTab(int index);
    void RefreshTabImages();
    bool Updating() const { return TabsUpdating; }

private:
    friend class TWideTabStrings;
    friend class TWideTabBar;

    void UserSelected(int index);
    void ApplyTabShape();
    void ApplyTabSize();
    QStyleOptionTabWidgetFrame FrameOption() const;

    int DisplayBorder = 0;
    bool HotTracking = false;
    QList<QIcon> ImageList;
    bool MultiLineTabs = false;
    bool MultiSelectTabs = false;
    bool OwnerDrawTabs = false;
    bool RaggedRightTabs = false;
    bool ScrollOppositeTabs = false;
    TTabStyle TabStyle = TTabStyle::tsTabs;
    TTabPosition Position = TTabPosition::tpTop;
    TWideTabStrings TabStrings;
    int FixedTabWidth = 0;
    int FixedTabHeight = 0;
    bool TabsUpdating = false;
    int SelectedTab = -1;
    // Above 0 while the program (not the user) changes the strip's selection.
    int ProgramSelecting = 0;
    TWideTabBar* Bar = nullptr;
};

} // namespace kelvamor
