// Menu items and sub-menus: radio groups, the default item, removal, and the check and radio
// marks painted from the four pictures the main window hands over.
#include "app/MenuItems.h"
#include "graphics/ImageList.h"
#include "graphics/ImageStrips.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace kelvamor {
namespace {

QImage Solid(const QColor& colour) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

bool Shows(const QImage& image, const QColor& colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

TEST(MenuItems, ItemsOfOneGroupIndexFormARadioGroup) {
    TSubMenuItem menu;
    std::vector<TMenuItem*> items;
    for (int i = 0; i < 3; ++i) {
        auto* item = new TMenuItem(&menu);
        item->SetCaption(QStringLiteral("Size %1").arg(i));
        item->SetTag(i);
        item->SetGroupIndex(1);
        menu.Add(item);
        items.push_back(item);
    }
    auto* single = new TMenuItem(&menu);
    menu.Add(single);
    items[0]->SetChecked(true);
    items[2]->SetChecked(true);
    EXPECT_FALSE(items[0]->Checked());
    EXPECT_TRUE(items[2]->Checked());
    single->SetChecked(true);
    EXPECT_TRUE(items[2]->Checked()); // no group: its mark is its own
    ASSERT_EQ(menu.Count(), 4);
    EXPECT_EQ(menu.Item(1)->Tag(), 1);

    items[1]->SetDefault(true);
    EXPECT_TRUE(items[1]->font().bold());
    items[1]->SetDefault(false);
    EXPECT_FALSE(items[1]->Default());

    menu.AddSeparator();
    menu.Clear();
    EXPECT_EQ(menu.Count(), 0);
    EXPECT_TRUE(menu.actions().isEmpty());
}

TEST(MenuItems, PicturesComeFromTheMenusImageList) {
    TImageList images, disabled;
    images.Add(Solid(Qt::red));
    images.Add(Solid(Qt::blue));
    disabled.Add(Solid(Qt::gray));
    TSubMenuItem menu;
    menu.SetImages(&images, &disabled);
    auto* item = new TMenuItem(&menu);
    item->SetImageIndex(1);
    menu.Add(item);
    EXPECT_EQ(item->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));
    item->SetImageIndex(0);
    EXPECT_EQ(item->icon().pixmap(16, 16, QIcon::Disabled).toImage().pixelColor(8, 8), QColor(Qt::gray));
    item->SetImageIndex(7); // none
    EXPECT_TRUE(item->icon().isNull());
}

// A menu's pictures are as large as its list's pictures times the scale (a flag list 24 wide: 24 at
// 100 %, not fitted into 16), drawn from the double-size pictures when larger than the cell.
TEST(MenuItems, PicturesGrowWithTheScaleFromTheDoubleSizeDrawing) {
    TImageList flags(24, 16);
    QImage small(24, 16, QImage::Format_ARGB32);
    small.fill(Qt::red);
    QImage large(48, 32, QImage::Format_ARGB32);
    large.fill(Qt::blue);
    flags.Add(small, large);
    TSubMenuItem menu;
    menu.SetImages(&flags);
    auto* item = new TMenuItem(&menu);
    item->SetImageIndex(0);
    menu.Add(item);
    TSubMenuItem plain;
    TMenuStyle style;
    menu.setStyle(&style);

    const struct {
        int m, d, side, plainSide;
        QColor shown;
    } cases[] = {{10, 10, 24, 16, QColor()}, {12, 10, 29, 19, Qt::blue}, {18, 10, 43, 29, Qt::blue}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m);
        style.SetScale(c.m, c.d);
        EXPECT_EQ(style.pixelMetric(QStyle::PM_SmallIconSize, nullptr, &menu), c.side);
        EXPECT_EQ(style.pixelMetric(QStyle::PM_SmallIconSize, nullptr, &plain), c.plainSide);
        const QImage shown = item->icon().pixmap(QSize(c.side, c.side)).toImage();
        EXPECT_EQ(shown.width(), c.side);
        EXPECT_EQ(shown.height(), c.side * 2 / 3);
        // Larger than the cell: the double-size drawing scaled down, never the cell blown up. (At the
        // cell's own size either drawing may serve.)
        if (c.shown.isValid()) {
            EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), c.shown);
        }
    }
}

TEST(MenuItems, CheckAndRadioMarksArePaintedFromTheFourPictures) {
    const QColor unchecked(10, 200, 10), checked(200, 10, 10), radioOff(10, 10, 200), radioOn(200, 200, 10);
    // The menu strip's layout: ten pictures, then the four marks at 10 to 13.
    TImageList images;
    for (int i = 0; i < MenuImageCheckOff; ++i)
        images.Add(Solid(Qt::white));
    for (const QColor& colour : {unchecked, checked, radioOff, radioOn})
        images.Add(Solid(colour));
    AssignImages({}, images, images); // sets the four mark indexes

    TMenuStyle style;
    style.SetMarkImages(&images, nullptr);
    const auto render = [&](bool radio, bool on) {
        TSubMenuItem menu;
        menu.setStyle(&style);
        auto* item = new TMenuItem(&menu);
        item->SetCaption(QStringLiteral("Item"));
        item->SetGroupIndex(radio ? 1 : 0);
        menu.Add(item);
        item->SetChecked(on);
        menu.popup(QPoint(0, 0));
        QTest::qWait(20);
        const QImage image = menu.grab().toImage();
        menu.hide();
        return image;
    };
    const QImage plainOn = render(false, true);
    EXPECT_TRUE(Shows(plainOn, checked));
    EXPECT_FALSE(Shows(plainOn, unchecked));
    EXPECT_TRUE(Shows(render(false, false), unchecked));
    EXPECT_TRUE(Shows(render(true, true), radioOn));
    const QImage radioOffImage = render(true, false);
    EXPECT_TRUE(Shows(radioOffImage, radioOff));
    EXPECT_FALSE(Shows(radioOffImage, radioOn));
}

} // namespace
} // namespace kelvamor

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
