#pragma once

#include <QAction>
#include <QMenu>
#include <QProxyStyle>

#include <map>
#include <vector>

class QActionGroup;

namespace kelvamor {

class TImageList;

// Draws the check state of a menu item with the pictures of the menu image list that
// MenuCheckImages names (a check box for an item on its own, a radio button for an item of a radio
// group); until those indexes are set, or without a list, the underlying style draws its own marks.
class TMenuStyle : public QProxyStyle {
public:
    TMenuStyle();
    void SetMarkImages(const TImageList* images, const TImageList* disabledImages);
    // Menu pictures grow with the user's scale: a menu shows its own list's pictures (16 x 16 for
    // the commands, 24 x 16 for the language flags) at their larger side times multiplier /
    // divisor, in a square box; 16 for a menu without a list.
    void SetScale(int multiplier, int divisor);
    // The side of a menu's picture box at the current scale.
    int IconSize(const QWidget* menu) const;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

private:
    int multiplier_ = 1;
    int divisor_ = 1;
    const TImageList* markImages_ = nullptr;
    const TImageList* disabledMarkImages_ = nullptr;
};

// One command of a menu: a UTF-16 caption ("&" before the access key), a picture by index, a tag
// for the click handler, a group index (items of one sub-menu with the same index above 0 form a
// radio group), a check mark, and the default look (bold) for the menu's default command. The
// click event is QAction::triggered.
class TMenuItem : public QAction {
    Q_OBJECT

public:
    explicit TMenuItem(QObject* owner = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    // The lists ImageIndex points into (normal and disabled pictures); set by the sub-menu the
    // item is added to.
    void SetImages(const TImageList* images, const TImageList* disabledImages);
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int index) { groupIndex_ = index; }
    bool Checked() const { return isChecked(); }
    // Makes the item show a check state from now on.
    void SetChecked(bool checked);
    bool Default() const { return font().bold(); }
    void SetDefault(bool isDefault);
    // The item mirrors an action: its caption, enabled state and command.
    void LinkTo(QAction* action);
    void RefreshImage();

private:
    const TImageList* images_ = nullptr;
    const TImageList* disabledImages_ = nullptr;
    int imageIndex_ = -1;
    int tag_ = 0;
    int groupIndex_ = 0;
};

// A menu of the menu bar or a sub-menu: items created, appended, read by index and all removed;
// aboutToShow is the popup event.
class TSubMenuItem : public QMenu {
    Q_OBJECT

public:
    explicit TSubMenuItem(QWidget* parent = nullptr);

    QString Caption() const { return title(); }
    void SetCaption(const QString& caption) { setTitle(caption); }
    int ImageIndex() const { return imageIndex_; }
    // The picture of this sub-menu's own entry in its parent menu, from the parent's lists.
    void SetImageIndex(int index, const TImageList* parentImages, const TImageList* parentDisabledImages);
    // The lists the items show their pictures from.
    const TImageList* Images() const { return images_; }
    void SetImages(const TImageList* images, const TImageList* disabledImages = nullptr);

    // Appends an item (the menu takes it over) and puts it into the radio group of its index.
    void Add(TMenuItem* item);
    void AddSeparator() { addSeparator(); }
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Item(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    // Removes and frees every item (separators too).
    void Clear();
    // Re-reads the pictures of every item (after the list changed).
    void RefreshImages();

private:
    const TImageList* images_ = nullptr;
    const TImageList* disabledImages_ = nullptr;
    int imageIndex_ = -1;
    std::vector<TMenuItem*> items_;
    std::map<int, QActionGroup*> groups_;
};

} // namespace kelvamor
