/*
 * Supplies three pieces that work together to show menus: a proxy style that sizes menu pictures
 * by the user scale and draws check marks with pictures, an action that shows one picture of an
 * image list by index, and a menu that owns its items and sorts them into radio groups. The menu
 * hands its image lists to every item when it is added and again in RefreshImages. The style reads
 * a sub-menu's own list to size that menu's picture box. Clear frees the items and the groups that
 * Add created.
 */
#include "app/MenuItems.h"

#include "graphics/ImageList.h"
#include "graphics/ImageStrips.h"

#include <QActionGroup>
#include <QStyleOptionMenuItem>

#include <algorithm>
#include <cstdint>

namespace kelvamor {

TMenuStyle::TMenuStyle() = default;

void TMenuStyle::SetMarkImages(const TImageList* images, const TImageList* disabledImages) {
    markImages_ = images;
    disabledMarkImages_ = disabledImages;
}

// A zero or negative value is ignored and the previous scale stays, so IconSize never divides by
// zero.
void TMenuStyle::SetScale(int multiplier, int divisor) {
    if (multiplier > 0 && divisor > 0) {
        multiplier_ = multiplier;
        divisor_ = divisor;
    }
}

// Example: a 24 x 16 list at 150/100 gives side 24, then (24 * 150 + 50) / 100 = 36. Adding
// divisor / 2 rounds half up, and the 64-bit product cannot overflow.
int TMenuStyle::IconSize(const QWidget* menu) const {
    int side = 16;
    if (const auto* subMenu = qobject_cast<const TSubMenuItem*>(menu); subMenu && subMenu->Images())
        side = std::max(subMenu->Images()->Width(), subMenu->Images()->Height());
    // Rounded as the scale of every other size is.
    return static_cast<int>((static_cast<std::int64_t>(side) * multiplier_ + divisor_ / 2) / divisor_);
}

int TMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    // Only the small icon size is changed; it becomes the picture box of the menu being asked
    // about.
    if (metric == PM_SmallIconSize)
        return IconSize(widget);
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void TMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
    if (element == CE_MenuItem) {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        // Only checkable items without a picture of their own get a picture mark; an item with an
        // icon keeps the underlying style's mark.
        if (item && markImages_ && item->checkType != QStyleOptionMenuItem::NotCheckable && item->icon.isNull()) {
            const bool radio = item->checkType == QStyleOptionMenuItem::Exclusive;
            const QIcon mark =
                markImages_->Icon(MenuCheckImageIndex(item->checked, radio ? 1 : 0), disabledMarkImages_);
            // When the list gives no picture, drawing falls through to the usual mark.
            if (!mark.isNull()) {
                // The copy is made not checkable, so the underlying style draws the mark picture
                // as an icon instead of drawing its own mark; the caller's option stays unchanged.
                QStyleOptionMenuItem copy(*item);
                copy.checkType = QStyleOptionMenuItem::NotCheckable;
                copy.checked = false;
                copy.icon = mark;
                QProxyStyle::drawControl(element, &copy, painter, widget);
                return;
            }
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

TMenuItem::TMenuItem(QObject* owner) : QAction(owner) {}

void TMenuItem::SetImageIndex(int index) {
    imageIndex_ = index;
    RefreshImage();
}

void TMenuItem::SetImages(const TImageList* images, const TImageList* disabledImages) {
    images_ = images;
    disabledImages_ = disabledImages;
    RefreshImage();
}

void TMenuItem::RefreshImage() {
    // Without a list the icon is cleared; the index is passed on as it is, including -1.
    setIcon(images_ ? images_->Icon(imageIndex_, disabledImages_) : QIcon());
}

void TMenuItem::SetChecked(bool checked) {
    // QAction ignores setChecked on an action that is not checkable, so checkable comes first.
    setCheckable(true);
    setChecked(checked);
}

void TMenuItem::SetDefault(bool isDefault) {
    // The current font is copied so that only its weight changes.
    QFont bold = font();
    bold.setBold(isDefault);
    setFont(bold);
}

void TMenuItem::LinkTo(QAction* action) {
    // The item takes the action's state once now and again on every change of the action. The
    // connection has this item as its context, so it ends when the item is destroyed.
    const auto follow = [this, action] {
        setText(action->text());
        setEnabled(action->isEnabled());
    };
    follow();
    connect(action, &QAction::changed, this, follow);
    // A click on the item triggers the linked action; the connection ends with the action, which
    // is its context.
    connect(this, &QAction::triggered, action, [action] { action->trigger(); });
}

TSubMenuItem::TSubMenuItem(QWidget* parent) : QMenu(parent) {}

void TSubMenuItem::SetImageIndex(int index, const TImageList* parentImages, const TImageList* parentDisabledImages) {
    imageIndex_ = index;
    // The picture comes from the parent's lists, not from this menu's own images_.
    menuAction()->setIcon(parentImages ? parentImages->Icon(index, parentDisabledImages) : QIcon());
}

void TSubMenuItem::SetImages(const TImageList* images, const TImageList* disabledImages) {
    images_ = images;
    disabledImages_ = disabledImages;
    RefreshImages();
}

void TSubMenuItem::Add(TMenuItem* item) {
    // The menu becomes the parent, so the delete in Clear matches Qt's ownership.
    if (item->parent() != this)
        item->setParent(this);
    item->SetImages(images_, disabledImages_);
    // An index of 0 or less means no radio group. Each index gets one group, created on first use
    // with ExclusiveOptional: at most one item is checked, and none may be.
    if (item->GroupIndex() > 0) {
        QActionGroup*& group = groups_[item->GroupIndex()];
        if (!group) {
            group = new QActionGroup(this);
            group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        }
        item->setCheckable(true);
        group->addAction(item);
    }
    addAction(item);
    items_.push_back(item);
}

void TSubMenuItem::Clear() {
    // Only items added through Add are freed. Each is taken off the menu before it is deleted.
    for (TMenuItem* item : items_) {
        removeAction(item);
        delete item;
    }
    items_.clear();
    // This removes the actions that are still on the menu, which are the separators from
    // AddSeparator.
    clear(); // the separators
    for (auto& [index, group] : groups_)
        delete group;
    groups_.clear();
}

void TSubMenuItem::RefreshImages() {
    for (TMenuItem* item : items_)
        item->SetImages(images_, disabledImages_);
}

} // namespace kelvamor
