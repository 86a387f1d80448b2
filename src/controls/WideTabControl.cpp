/*
 * Implements the tab control on a private QTabBar subclass that sizes, paints and handles
 * accelerators as the control's settings say. The control keeps its own SelectedTab apart from the
 * bar's current index, because Qt's bar always has a current tab while the control may have none
 * (-1). When the program changes the bar's selection it raises ProgramSelecting around the bar
 * call, so the currentChanged handler only records the index. A user's change goes through
 * UserSelected, which asks OnChanging and may put the bar back. TabsChanged places the strip from
 * the style's tab-widget rectangles and then calls AlignPages; TWideTabStrings edits the bar's
 * tabs as a list of strings with attached values and keeps SelectedTab in step.
 */
#include "controls/WideTabControl.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeySequence>
#include <QPainter>
#include <QShortcutEvent>
#include <QString>
#include <QStyleOptionButton>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>
#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#endif

#include "controls/AccelChars.h"

namespace kelvamor {

namespace {

// Copies the UTF-16 code units unchanged; size() counts char16_t units, which is the unit QString
// counts in too.
QString ToQString(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The class of the control as its user wrote it (a page control is a tab control too), for the
// messages of its errors.
std::string ClassNameOf(const TWideTabControl& control) {
    // typeid on a reference to this polymorphic class yields the dynamic type, so a derived
    // control reports its own class.
    const char* mangled = typeid(control).name();
    std::string name = mangled;
#if __has_include(<cxxabi.h>)
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free as deleter; if it fails (status
    // not 0), the mangled name is kept.
    const std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                           std::free);
    if (status == 0 && demangled != nullptr) {
        name = demangled.get();
    }
#endif
    // Keeps only the part after the last "::", so "kelvamor::TWideTabControl" becomes
    // "TWideTabControl".
    const std::size_t scope = name.rfind("::");
    return scope == std::string::npos ? name : name.substr(scope + 2);
}

// West and East shapes stack the tabs downward, so a tab's extent along the strip is its height.
bool IsVertical(QTabBar::Shape shape) {
    return shape == QTabBar::RoundedWest || shape == QTabBar::RoundedEast || shape == QTabBar::TriangularWest ||
           shape == QTabBar::TriangularEast;
}

} // namespace

// The strip: Qt's tab bar with fixed tab sizes, button styles, owner drawing and accelerators
// that ask the control first.
class TWideTabBar : public QTabBar {
public:
    explicit TWideTabBar(TWideTabControl& control) : QTabBar(&control), Control(control) {}

protected:
    // TabWidth is measured along the strip and TabHeight across it, so on a vertical shape they
    // swap: FixedTabWidth 80 on RoundedWest sets the height to 80. Zero keeps Qt's measured size.
    QSize tabSizeHint(int index) const override {
        QSize size = QTabBar::tabSizeHint(index);
        const bool vertical = IsVertical(shape());
        if (Control.FixedTabWidth > 0) {
            vertical ? size.setHeight(Control.FixedTabWidth) : size.setWidth(Control.FixedTabWidth);
        }
        if (Control.FixedTabHeight > 0) {
            vertical ? size.setWidth(Control.FixedTabHeight) : size.setHeight(Control.FixedTabHeight);
        }
        return size;
    }

    // Returning true for every Shortcut event, even an empty or unusable key, keeps QTabBar from
    // switching tabs itself; DialogChar makes the choice instead.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::Shortcut) {
            // A tab's accelerator: the control decides, so OnChanging is asked first.
            const QKeySequence key = static_cast<QShortcutEvent*>(event)->key();
            if (!key.isEmpty()) {
                const int code = key[0].key();
                // key() carries no modifiers; codes above 0xFFFF are special keys that cannot be a
                // caption character.
                if (code > 0 && code <= 0xFFFF) {
                    Control.DialogChar(static_cast<char16_t>(code));
                }
            }
            return true;
        }
        return QTabBar::event(event);
    }

    void paintEvent(QPaintEvent* event) override {
        // Qt's bar always has a current tab; with no tab selected (TabIndex -1) every tab is drawn
        // as not current here.
        const bool noneSelected = Control.SelectedTab < 0;
        // Plain, not owner-drawn tabs with a selection look exactly as Qt draws them, so Qt's
        // painting is used unchanged.
        if (Control.TabStyle == TTabStyle::tsTabs && !Control.OwnerDrawTabs && !noneSelected) {
            QTabBar::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        for (int i = 0; i < count(); ++i) {
            QStyleOptionTab tab;
            initStyleOption(&tab, i);
            // Clearing the selected state and adjacency keeps the style from drawing the bar's
            // current tab raised while TabIndex is -1.
            if (noneSelected) {
                tab.state &= ~QStyle::State_Selected;
                tab.selectedPosition = QStyleOptionTab::NotAdjacent;
            }
            const bool active = !noneSelected && i == currentIndex();
            if (Control.TabStyle == TTabStyle::tsTabs) {
                painter.drawControl(QStyle::CE_TabBarTabShape, tab);
            } else {
                QStyleOptionButton button;
                button.initFrom(this);
                // The one-pixel inset keeps neighbouring buttons from touching.
                button.rect = tab.rect.adjusted(1, 1, -1, -1);
                // Only the enabled, hover and focus bits are carried over; selection is shown as
                // Sunken and On instead of the tab's selected state.
                button.state = tab.state & (QStyle::State_Enabled | QStyle::State_MouseOver | QStyle::State_HasFocus);
                button.state |= active ? (QStyle::State_Sunken | QStyle::State_On) : QStyle::State_Raised;
                const bool flat = Control.TabStyle == TTabStyle::tsFlatButtons;
                // Flat buttons draw a panel only when active or hovered; hover reaches the option
                // only while HotTrack has set WA_Hover.
                if (!flat || active || (tab.state & QStyle::State_MouseOver)) {
                    painter.drawPrimitive(QStyle::PE_PanelButtonCommand, button);
                }
            }
            if (Control.OwnerDrawTabs) {
                // Saving and restoring keeps pen, font or clip changes made by OnDrawTab from
                // reaching the next tab.
                painter.save();
                Control.DrawTab(i, painter, tab.rect, active);
                painter.restore();
            } else if (Control.TabStyle == TTabStyle::tsTabs) {
                painter.drawControl(QStyle::CE_TabBarTabLabel, tab);
            } else {
                DrawLabel(painter, tab);
            }
        }
    }

private:
    // The icon sits 4 pixels in and centred vertically, and the text is centred in what is left:
    // with rect.left 10 and a 16-wide icon, iconRect spans 14 to 29 and the text starts at 31.
    void DrawLabel(QStylePainter& painter, const QStyleOptionTab& tab) {
        QRect rect = tab.rect;
        if (!tab.icon.isNull()) {
            const QSize size = iconSize();
            const QRect iconRect(rect.left() + 4, rect.center().y() - size.height() / 2, size.width(), size.height());
            tab.icon.paint(&painter, iconRect, Qt::AlignCenter,
                           (tab.state & QStyle::State_Enabled) ? QIcon::Normal : QIcon::Disabled);
            rect.setLeft(iconRect.right() + 2);
        }
        painter.drawItemText(rect, Qt::AlignCenter | Qt::TextShowMnemonic, tab.palette,
                             (tab.state & QStyle::State_Enabled) != 0, tab.text, QPalette::ButtonText);
    }

    TWideTabControl& Control;
};

// ---- TWideTabControl ----

TWideTabControl::TWideTabControl(QWidget* parent) : TWideWinControl<QWidget>(parent), TabStrings(*this) {
    // The bar is a Qt child of the control and is deleted with it, which is why the destructor is
    // defaulted.
    Bar = new TWideTabBar(*this);
    Bar->setDrawBase(false);
    Bar->setUsesScrollButtons(true);
    Bar->setExpanding(false);
    Bar->setElideMode(Qt::ElideNone);
    Bar->setFocusPolicy(Qt::TabFocus);
    Bar->setSelectionBehaviorOnRemove(QTabBar::SelectRightTab);
    Bar->setAttribute(Qt::WA_Hover, HotTracking);
    // Focus given to the control passes to the strip, where the keyboard is handled.
    setFocusProxy(Bar);
    setFocusPolicy(Qt::TabFocus);
    // Changes the program makes only record the index; any other change is the user's and goes
    // through OnChanging.
    QObject::connect(Bar, &QTabBar::currentChanged, this, [this](int index) {
        if (ProgramSelecting > 0) {
            SelectedTab = index;
        } else {
            UserSelected(index);
        }
    });
    resize(289, 193);
    // Sets the shape for the initial position and, through TabsChanged, places the strip for the
    // size just set.
    ApplyTabShape();
}

TWideTabControl::~TWideTabControl() = default;

QTabBar* TWideTabControl::TabBar() const {
    return Bar;
}

void TWideTabControl::SetTabIndex(int index) {
    SelectTab(index);
}

// An index at or past the count leaves everything as it was; any negative index clears the
// selection to -1 without touching the bar. With 3 tabs, SelectTab(5) does nothing and
// SelectTab(-2) gives -1. A valid index is read back from the bar instead of copied.
void TWideTabControl::SelectTab(int index) {
    if (index >= Bar->count()) {
        return;
    }
    ++ProgramSelecting;
    if (index >= 0) {
        Bar->setCurrentIndex(index);
    }
    --ProgramSelecting;
    SelectedTab = index < 0 ? -1 : Bar->currentIndex();
    update();
}

void TWideTabControl::UserSelected(int index) {
    const int previous = SelectedTab;
    if (index == previous) {
        return;
    }
    // On refusal the bar is put back under ProgramSelecting, so the resulting currentChanged does
    // not reenter UserSelected. If nothing was selected before, the bar keeps the clicked tab as
    // current but SelectedTab stays -1, so no tab is painted as current.
    if (!CanChange()) {
        ++ProgramSelecting;
        if (previous >= 0 && previous < Bar->count()) {
            Bar->setCurrentIndex(previous);
        }
        --ProgramSelecting;
        SelectedTab = previous;
        return;
    }
    SelectedTab = index;
    Change();
}

void TWideTabControl::SetBorderSize(int size) {
    // DisplayRect depends on the border, so the pages are placed again.
    if (size != DisplayBorder) {
        DisplayBorder = size;
        TabsChanged();
    }
}

void TWideTabControl::SetHotTrack(bool hotTrack) {
    if (hotTrack != HotTracking) {
        HotTracking = hotTrack;
        Bar->setAttribute(Qt::WA_Hover, hotTrack);
        Bar->update();
    }
}

void TWideTabControl::SetImages(const QList<QIcon>& images) {
    ImageList = images;
    RefreshTabImages();
}

void TWideTabControl::SetMultiLine(bool multiLine) {
    if (multiLine == MultiLineTabs) {
        return;
    }
    // Tabs at the left or right require MultiLine on, which SetTabPosition ensures.
    if (!multiLine && (Position == TTabPosition::tpLeft || Position == TTabPosition::tpRight)) {
        throw EListError("MultiLine must be True when TabPosition is tpLeft or tpRight");
    }
    MultiLineTabs = multiLine;
    // ScrollOpposite requires MultiLine, so turning MultiLine off clears it too.
    if (!multiLine) {
        ScrollOppositeTabs = false;
    }
    TabsChanged();
}

void TWideTabControl::SetOwnerDraw(bool ownerDraw) {
    if (ownerDraw != OwnerDrawTabs) {
        OwnerDrawTabs = ownerDraw;
        Bar->update();
    }
}

void TWideTabControl::SetScrollOpposite(bool scrollOpposite) {
    if (scrollOpposite != ScrollOppositeTabs) {
        ScrollOppositeTabs = scrollOpposite;
        // Keeps the same rule from the other side: ScrollOpposite on forces MultiLine on.
        if (scrollOpposite) {
            MultiLineTabs = true;
        }
        TabsChanged();
    }
}

void TWideTabControl::SetStyle(TTabStyle style) {
    if (style == TabStyle) {
        return;
    }
    // This check and the one in SetTabPosition together mean that buttons can only stand at the
    // top.
    if (style != TTabStyle::tsTabs && Position != TTabPosition::tpTop) {
        throw EInvalidOperation("Tab style incompatible with current tab position");
    }
    TabStyle = style;
    ApplyTabShape();
}

void TWideTabControl::SetTabPosition(TTabPosition position) {
    if (position == Position) {
        return;
    }
    if (position != TTabPosition::tpTop && TabStyle != TTabStyle::tsTabs) {
        throw EInvalidOperation("Tab position incompatible with current tab style");
    }
    Position = position;
    // Left and right force MultiLine on, matching the check in SetMultiLine.
    if (position == TTabPosition::tpLeft || position == TTabPosition::tpRight) {
        MultiLineTabs = true;
    }
    ApplyTabShape();
}

void TWideTabControl::SetTabWidth(int width) {
    if (width < 0) {
        // A derived control names itself, e.g. "TWideTabControl property out of range".
        throw EInvalidOperation(ClassNameOf(*this) + " property out of range");
    }
    if (width != FixedTabWidth) {
        FixedTabWidth = width;
        ApplyTabSize();
    }
}

void TWideTabControl::SetTabHeight(int height) {
    if (height < 0) {
        throw EInvalidOperation(ClassNameOf(*this) + " property out of range");
    }
    if (height != FixedTabHeight) {
        FixedTabHeight = height;
        ApplyTabSize();
    }
}

bool TWideTabControl::TabStop() const {
    // Focus goes to the strip (the focus proxy), so its policy decides.
    return Bar->focusPolicy() != Qt::NoFocus;
}

void TWideTabControl::SetTabStop(bool tabStop) {
    // Both widgets get the policy so that tabbing neither stops at the control nor skips the
    // strip.
    Bar->setFocusPolicy(tabStop ? Qt::TabFocus : Qt::NoFocus);
    setFocusPolicy(tabStop ? Qt::TabFocus : Qt::NoFocus);
}

void TWideTabControl::ApplyTabShape() {
    QTabBar::Shape shape = QTabBar::RoundedNorth;
    switch (Position) {
    case TTabPosition::tpTop:
        shape = QTabBar::RoundedNorth;
        break;
    case TTabPosition::tpBottom:
        shape = QTabBar::RoundedSouth;
        break;
    case TTabPosition::tpLeft:
        shape = QTabBar::RoundedWest;
        break;
    case TTabPosition::tpRight:
        shape = QTabBar::RoundedEast;
        break;
    }
    Bar->setShape(shape);
    TabsChanged();
}

void TWideTabControl::ApplyTabSize() {
    // The strip measures its tabs again when the font changes; the same event makes it take the
    // new fixed size.
    QEvent fontChange(QEvent::FontChange);
    QCoreApplication::sendEvent(Bar, &fontChange);
    Bar->updateGeometry();
    TabsChanged();
}

void TWideTabControl::RefreshTabImages() {
    for (int i = 0; i < Bar->count(); ++i) {
        // By default a tab's image index is its own index, so tab 2 shows ImageList[2]; a negative
        // or too large index shows no icon.
        const int image = GetImageIndex(i);
        Bar->setTabIcon(i, image >= 0 && image < ImageList.size() ? ImageList[image] : QIcon());
    }
    TabsChanged();
}

// Every tab may be picked by accelerator here; derived controls can exclude tabs.
bool TWideTabControl::CanShowTab(int) const {
    return true;
}

void TWideTabControl::DrawTab(int index, QPainter& painter, const QRect& rect, bool active) {
    if (OnDrawTab) {
        OnDrawTab(this, index, painter, rect, active);
        return;
    }
    // Without a handler only the caption is drawn, mnemonic underlined; no icon.
    painter.drawText(rect, Qt::AlignCenter | Qt::TextShowMnemonic, Bar->tabText(index));
}

int TWideTabControl::GetImageIndex(int index) const {
    int image = index;
    if (OnGetImageIndex) {
        // The handler's sender is non-const, hence the cast.
        OnGetImageIndex(const_cast<TWideTabControl*>(this), index, image);
    }
    return image;
}

bool TWideTabControl::CanChange() {
    // Without a handler every change is allowed.
    bool allow = true;
    if (OnChanging) {
        OnChanging(this, allow);
    }
    return allow;
}

void TWideTabControl::Change() {
    if (OnChange) {
        OnChange(this);
    }
}

bool TWideTabControl::DialogChar(char16_t character) {
    for (int i = 0; i < Bar->count(); ++i) {
        // The first matching tab wins; a disabled or hidden control matches nothing. When
        // OnChanging refuses, true is still returned, so the key counts as handled.
        if (MatchesAccelChar(character, Bar->tabText(i)) && CanShowTab(i) && isEnabled() && isVisible()) {
            if (CanChange()) {
                // SelectTab never calls OnChange, so Change is called here once the change was
                // allowed.
                SelectTab(i);
                Change();
            }
            return true;
        }
    }
    return false;
}

QStyleOptionTabWidgetFrame TWideTabControl::FrameOption() const {
    QStyleOptionTabWidgetFrame option;
    option.initFrom(this);
    // The frame's line width comes from the style's default frame width.
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    option.shape = Bar->shape();
    QSize barSize = Bar->sizeHint();
    // The strip's length is capped at the control's extent: a hint 350 wide on a 200-wide control
    // gives 200, so a long strip cannot push the pane outside the control.
    if (IsVertical(option.shape)) {
        barSize.setHeight(std::min(barSize.height(), height()));
    } else {
        barSize.setWidth(std::min(barSize.width(), width()));
    }
    option.tabBarSize = barSize;
    return option;
}

QRect TWideTabControl::DisplayRect() const {
    const QStyleOptionTabWidgetFrame option = FrameOption();
    // The contents rectangle lies inside the frame; the border insets it further: contents at
    // (2,30) sized 285 by 161 with BorderSize 4 gives (6,34) sized 277 by 153.
    const QRect contents = style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this);
    return contents.adjusted(DisplayBorder, DisplayBorder, -DisplayBorder, -DisplayBorder);
}

void TWideTabControl::TabsChanged() {
    // During a batch started by TWideTabStrings::SetUpdateState nothing is placed; ending the
    // batch calls this once.
    if (TabsUpdating) {
        return;
    }
    const QStyleOptionTabWidgetFrame option = FrameOption();
    // The style places the strip for the shape and strip size in the option.
    Bar->setGeometry(style()->subElementRect(QStyle::SE_TabWidgetTabBar, &option, this));
    AlignPages();
    update();
}

void TWideTabControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    TabsChanged();
}

void TWideTabControl::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Font, style and direction change the strip's size hint or the style's rectangles, so
    // everything is placed again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::LayoutDirectionChange) {
        TabsChanged();
    }
}

void TWideTabControl::paintEvent(QPaintEvent*) {
    // Buttons stand on the window's background without a frame.
    if (TabStyle != TTabStyle::tsTabs) {
        return;
    }
    QStylePainter painter(this);
    QStyleOptionTabWidgetFrame option = FrameOption();
    option.tabBarRect = Bar->geometry();
    if (SelectedTab >= 0 && SelectedTab < Bar->count()) {
        // The current tab's rectangle in control coordinates lets the style join the frame to that
        // tab; with none selected it stays empty.
        option.selectedTabRect = Bar->tabRect(SelectedTab).translated(Bar->pos());
    }
    // initFrom set option.rect to the whole control; the style cuts the pane out of it.
    option.rect = style()->subElementRect(QStyle::SE_TabWidgetTabPane, &option, this);
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, option);
}

// ---- TWideTabStrings ----

namespace {

// Used only to build error messages.
std::string Utf8(const std::u16string& text) {
    return ToQString(text).toStdString();
}

std::u16string FromQString(const QString& text) {
    // QString stores UTF-16, so its units are copied as char16_t; size() counts those units.
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}

} // namespace

// The bar is the only store of captions and attached values; this list reads and writes it.
int TWideTabStrings::GetCount() const {
    return Control.Bar->count();
}

std::u16string TWideTabStrings::Get(int index) const {
    if (index < 0 || index >= GetCount()) {
        throw EListError("Failed to retrieve tab at index " + std::to_string(index));
    }
    return FromQString(Control.Bar->tabText(index));
}

TListValue TWideTabStrings::GetObject(int index) const {
    if (index < 0 || index >= GetCount()) {
        throw EListError("Failed to get object at index " + std::to_string(index));
    }
    // Values are kept as qlonglong in the tab data; a tab that never got one yields 0.
    return static_cast<TListValue>(Control.Bar->tabData(index).toLongLong());
}

void TWideTabStrings::PutObject(int index, TListValue value) {
    if (index < 0 || index >= GetCount()) {
        throw EListError("Failed to set object at index " + std::to_string(index));
    }
    Control.Bar->setTabData(index, QVariant::fromValue(static_cast<qlonglong>(value)));
}

void TWideTabStrings::Put(int index, const std::u16string& text) {
    if (index < 0 || index >= GetCount()) {
        throw EListError("Failed to set tab \"" + Utf8(text) + "\" at index " + std::to_string(index));
    }
    Control.Bar->setTabText(index, ToQString(text));
    // A new caption changes the tab's width, and RefreshTabImages ends in TabsChanged, which
    // places everything again.
    Control.RefreshTabImages();
}

void TWideTabStrings::InsertItem(int index, const std::u16string& text) {
    if (index < 0) {
        throw EListError("Failed to set tab \"" + Utf8(text) + "\" at index " + std::to_string(index));
    }
    ++Control.ProgramSelecting;
    // A too large index appends: with 3 tabs, InsertItem(10, ...) puts the tab at 3.
    // ProgramSelecting keeps the first tab, which the bar makes current, from reaching OnChanging.
    Control.Bar->insertTab(std::min(index, GetCount()), ToQString(text));
    --Control.ProgramSelecting;
    // SelectedTab follows the bar afterwards, so inserting before the selected tab moves its index
    // up by one.
    Control.SelectedTab = Control.Bar->currentIndex();
    Control.RefreshTabImages();
}

void TWideTabStrings::Delete(int index) {
    if (index < 0 || index >= GetCount()) {
        throw EListError("Failed to delete tab at index " + std::to_string(index));
    }
    ++Control.ProgramSelecting;
    // With SelectRightTab the bar moves the selection to the right-hand neighbour if the current
    // tab goes; removing the last tab leaves -1.
    Control.Bar->removeTab(index);
    --Control.ProgramSelecting;
    Control.SelectedTab = Control.Bar->currentIndex();
    Control.TabsChanged();
}

void TWideTabStrings::Clear() {
    ++Control.ProgramSelecting;
    // Removing from the end means the bar's current index never has to move right past removed
    // tabs.
    while (Control.Bar->count() > 0) {
        Control.Bar->removeTab(Control.Bar->count() - 1);
    }
    --Control.ProgramSelecting;
    Control.SelectedTab = -1;
    Control.TabsChanged();
}

void TWideTabStrings::SetUpdateState(bool updating) {
    Control.TabsUpdating = updating;
    // Qt stops painting the strip during the batch; ending it repaints the control and places
    // everything once.
    Control.Bar->setUpdatesEnabled(!updating);
    if (!updating) {
        Control.update();
        Control.TabsChanged();
    }
}

} // namespace kelvamor
