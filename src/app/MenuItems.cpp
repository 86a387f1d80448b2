#include "app/MenuItems.h"

#include <QActionGroup>
#include <QStyleOptionMenuItem>

namespace kelvamor {

void TMenuImageList::Clear() {
    normal_.clear();
    disabled_.clear();
}

int TMenuImageList::Add(const QPixmap& normal, const QPixmap& disabled) {
    normal_.push_back(normal);
    disabled_.push_back(disabled);
    return Count() - 1;
}

QPixmap TMenuImageList::Image(int index) const {
    if (index < 0 || index >= Count())
        return {};
    return normal_[static_cast<std::size_t>(index)];
}

QIcon TMenuImageList::Icon(int index) const {
    if (index < 0 || index >= Count())
        return {};
    QIcon icon(normal_[static_cast<std::size_t>(index)]);
    const QPixmap& disabled = disabled_[static_cast<std::size_t>(index)];
    if (!disabled.isNull())
        icon.addPixmap(disabled, QIcon::Disabled);
    return icon;
}

TMenuMarks& MenuMarks() {
    static TMenuMarks marks;
    return marks;
}

TMenuStyle::TMenuStyle() = default;

int TMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    if (metric == PM_SmallIconSize)
        return iconSize_;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void TMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
    if (element == CE_MenuItem) {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        const TMenuMarks& marks = MenuMarks();
        if (item && marks.Images && item->checkType != QStyleOptionMenuItem::NotCheckable && item->icon.isNull()) {
            const bool radio = item->checkType == QStyleOptionMenuItem::Exclusive;
            const int index = radio ? (item->checked ? marks.RadioOn : marks.RadioOff)
                                    : (item->checked ? marks.Checked : marks.Unchecked);
            const QIcon mark = marks.Images->Icon(index);
            if (!mark.isNull()) {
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

void TMenuItem::SetImages(const TMenuImageList* images) {
    images_ = images;
    RefreshImage();
}

void TMenuItem::RefreshImage() { setIcon(images_ ? images_->Icon(imageIndex_) : QIcon()); }

void TMenuItem::SetChecked(bool checked) {
    setCheckable(true);
    setChecked(checked);
}

void TMenuItem::SetDefault(bool isDefault) {
    QFont bold = font();
    bold.setBold(isDefault);
    setFont(bold);
}

void TMenuItem::LinkTo(QAction* action) {
    const auto follow = [this, action] {
        setText(action->text());
        setEnabled(action->isEnabled());
    };
    follow();
    connect(action, &QAction::changed, this, follow);
    connect(this, &QAction::triggered, action, [action] { action->trigger(); });
}

TSubMenuItem::TSubMenuItem(QWidget* parent) : QMenu(parent) {}

void TSubMenuItem::SetImageIndex(int index, const TMenuImageList* parentImages) {
    imageIndex_ = index;
    menuAction()->setIcon(parentImages ? parentImages->Icon(index) : QIcon());
}

void TSubMenuItem::SetImages(const TMenuImageList* images) {
    images_ = images;
    RefreshImages();
}

void TSubMenuItem::Add(TMenuItem* item) {
    if (item->parent() != this)
        item->setParent(this);
    item->SetImages(images_);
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
    for (TMenuItem* item : items_) {
        removeAction(item);
        delete item;
    }
    items_.clear();
    clear(); // the separators
    for (auto& [index, group] : groups_)
        delete group;
    groups_.clear();
}

void TSubMenuItem::RefreshImages() {
    for (TMenuItem* item : items_)
        item->SetImages(images_);
}

} // namespace kelvamor
