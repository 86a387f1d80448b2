#pragma once

#include <QAction>
#include <QMenu>
#include <QPixmap>
#include <QProxyStyle>

#include <map>
#include <vector>

class QActionGroup;

namespace kelvamor {

// Pictures of equal size that menu items show by index; a disabled item shows its own
// (greyed) picture when there is one.
class TMenuImageList {
public:
    void Clear();
    // Appends a picture and its disabled form (null: Qt greys the normal one); returns its index.
    int Add(const QPixmap& normal, const QPixmap& disabled = {});
    int Count() const { return static_cast<int>(normal_.size()); }
    bool Empty() const { return normal_.empty(); }
    QPixmap Image(int index) const;
    QIcon Icon(int index) const;

private:
    std::vector<QPixmap> normal_;
    std::vector<QPixmap> disabled_;
};

// Where check and radio marks come from: four indexes into one image list, -1 (no picture, the
// style draws its own mark) until the main window sets them.
struct TMenuMarks {
    const TMenuImageList* Images = nullptr;
    int Unchecked = -1;
    int Checked = -1;
    int RadioOff = -1;
    int RadioOn = -1;
};
// Program-wide, as the menus of all windows share one look.
TMenuMarks& MenuMarks();

// Draws the check state of a menu item with the pictures of MenuMarks (items of a radio group
// with the radio pictures), everything else as the underlying style does.
class TMenuStyle : public QProxyStyle {
public:
    TMenuStyle();
    // The size of menu pictures, which grows with the user's scale (16 at 100 %).
    void SetIconSize(int size) { iconSize_ = size; }
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

private:
    int iconSize_ = 16;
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
    // The list ImageIndex points into; set by the sub-menu the item is added to.
    void SetImages(const TMenuImageList* images);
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
    const TMenuImageList* images_ = nullptr;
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
    // The picture of this sub-menu's own entry in its parent menu, from the parent's list.
    void SetImageIndex(int index, const TMenuImageList* parentImages);
    // The list the items added from now on show their pictures from.
    const TMenuImageList* Images() const { return images_; }
    void SetImages(const TMenuImageList* images);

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
    const TMenuImageList* images_ = nullptr;
    int imageIndex_ = -1;
    std::vector<TMenuItem*> items_;
    std::map<int, QActionGroup*> groups_;
};

} // namespace kelvamor
